// Parsing of "& V1" commands out of decoded printer data.
#include "platform/device_service/v1_command.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace molv::sim {

namespace {
constexpr std::array<uint16_t, 7> kPrefix{0x1B, 0x1C, '&', ' ', 'V', '1', ' '};

// Returns the size of the data when no prefix follows, which callers use as the end of the last
// command.
size_t findPrefix(const Units& units, size_t from) {
    if (units.size() < kPrefix.size()) return units.size();
    for (size_t i = from; i + kPrefix.size() <= units.size(); ++i)
        if (std::equal(kPrefix.begin(), kPrefix.end(), units.begin() + static_cast<std::ptrdiff_t>(i))) return i;
    return units.size();
}

// The pair must lie wholly ahead of end, so a command without CR LF does not borrow that of the
// next one. Its text then runs to end.
size_t findCrLf(const Units& units, size_t from, size_t end) {
    for (size_t i = from; i + 1 < end; ++i)
        if (units[i] == 0x0D && units[i + 1] == 0x0A) return i;
    return end;
}

// Limiting setval to two arguments keeps a quote-blank-quote inside the value as part of the
// value. A do command has one argument or, when a separator occurs, up to three, as in "delete"
// "labels" "a".
size_t argCount(const std::string& verb, std::string_view rest) {
    if (verb == "setval") return 2;
    if (verb == "do") return rest.find("\" \"") == std::string_view::npos ? 1 : 3;
    return 1;
}
} // namespace

std::vector<std::string> splitQuotedArgs(std::string_view text, size_t maxCount) {
    std::vector<std::string> args;
    const size_t open = text.find('"');
    if (open == std::string_view::npos) {
        if (!text.empty()) args.emplace_back(text);
        return args;
    }
    std::string_view inner = text.substr(open + 1);
    // Removes one closing quote at most, so a quote that belongs to the last argument survives.
    if (!inner.empty() && inner.back() == '"') inner.remove_suffix(1);
    while (args.size() + 1 < maxCount) {
        const size_t sep = inner.find("\" \"");
        if (sep == std::string_view::npos) break;
        args.emplace_back(inner.substr(0, sep));
        // With two arguments allowed, "dpi" "300" is cut at offset 3, and skipping the three
        // separator characters leaves 300.
        inner.remove_prefix(sep + 3);
    }
    args.emplace_back(inner);
    return args;
}

std::vector<V1Command> parseV1Commands(const Units& units) {
    std::vector<V1Command> commands;
    size_t start = findPrefix(units, 0);
    while (start < units.size()) {
        const size_t textBegin = start + kPrefix.size();
        const size_t next = findPrefix(units, textBegin);
        const size_t crlf = findCrLf(units, textBegin, next);
        V1Command cmd;
        cmd.text = utf16ToUtf8(units.data() + textBegin, crlf - textBegin);
        // Without a blank, find gives npos, and the minimum makes the whole text the verb.
        const size_t verbEnd = std::min(cmd.text.find(' '), cmd.text.size());
        cmd.verb = cmd.text.substr(0, verbEnd);
        std::transform(cmd.verb.begin(), cmd.verb.end(), cmd.verb.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const std::string_view rest = std::string_view(cmd.text).substr(verbEnd);
        if (cmd.verb == "getkey" || cmd.verb == "setkey") {
            const size_t tail = crlf + 2;
            // Without CR LF, crlf equals next and this test fails, so hasTail stays false.
            if (tail + 4 <= next) {
                cmd.hasTail = true;
                cmd.level = static_cast<uint8_t>(units[tail]);
                // The low byte comes first: 38 01 gives 56 + 256 = 312.
                cmd.keyId = static_cast<uint16_t>((units[tail + 1] & 0xFF) | ((units[tail + 2] & 0xFF) << 8));
                cmd.length = static_cast<uint8_t>(units[tail + 3]);
                for (size_t i = tail + 4; i < next; ++i) cmd.value.push_back(static_cast<uint8_t>(units[i]));
            }
        } else {
            cmd.args = splitQuotedArgs(rest, argCount(cmd.verb, rest));
        }
        commands.push_back(std::move(cmd));
        start = next;
    }
    return commands;
}

Bytes rawBytes(const Units& units) {
    Bytes out;
    // Without a command this is the full size, so everything counts as raw data.
    const size_t end = findPrefix(units, 0);
    for (size_t i = 0; i < end; ++i) out.push_back(static_cast<uint8_t>(units[i] & 0xFF));
    return out;
}

} // namespace molv::sim
