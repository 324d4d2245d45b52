/*
 * Builds the nmcli query and picks the connected network's name out of the answer. Each line is
 * split at its unescaped colons, and the first line marked "yes" with a nonempty name wins.
 */
#include "platform/os/wifi_name.h"

namespace molv::os {
namespace {

// The fields of one terse line, their escapes undone.
std::vector<std::string> terseFields(std::string_view line) {
    // Starts with one empty field, so an empty line still gives a field, and "yes:" gives two.
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // A backslash takes the next character literally, so "yes:a\:b" gives "yes" and "a:b". One
        // at the very end of the line is kept as it is.
        if (c == '\\' && i + 1 < line.size()) {
            fields.back() += line[++i];
        } else if (c == ':') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

} // namespace

std::vector<std::string> nmcliWifiArguments() {
    return {"nmcli", "-t", "-f", "ACTIVE,SSID", "device", "wifi", "list", "--rescan", "no"};
}

std::optional<std::string> parseNmcliActiveWifi(std::string_view terse) {
    size_t start = 0;
    while (start <= terse.size()) {
        size_t end = terse.find('\n', start);
        if (end == std::string_view::npos) end = terse.size();
        std::string_view line = terse.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::vector<std::string> fields = terseFields(line);
        if (fields.size() >= 2 && fields[0] == "yes") {
            // An SSID may itself hold ":"; everything after the first field is the name.
            std::string name = fields[1];
            for (size_t i = 2; i < fields.size(); ++i) name += ":" + fields[i];
            // An active line without a name does not end the search; later lines are still tried.
            if (!name.empty()) return name;
        }
        // For a last line without a newline, end is the text's size, so start passes it and the
        // loop ends.
        start = end + 1;
    }
    return std::nullopt;
}

} // namespace molv::os
