/*
 * Recognises the search request, decodes settings frames and applies the command of a frame to a
 * printer. Decoding checks the hex form, the tag, the closing quote, the checksum and the command
 * in that order, and the first failure supplies the reason. applyBroadcastCommand does not compare
 * serial numbers, so its caller must pick the printer. Printer::unlocked carries over from one
 * frame to the next, so an unlock has to come before the settings.
 */
#include "platform/device_service/broadcast_frame.h"

#include <algorithm>
#include <cctype>

namespace molv::sim {

namespace {
constexpr std::string_view kSearch = "getval \"printer_message\"";
// The Wi-Fi ids are no fixed offset from the wired ones: the address is 101 and 129, the mask 102
// and 134. Each pair therefore has to be spelled out.
constexpr uint16_t kWiredDhcp = 100, kWiredIp = 101, kWiredMask = 102, kWiredGateway = 103;
constexpr uint16_t kWifiDhcp = 130, kWifiIp = 129, kWifiMask = 134, kWifiGateway = 133;

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The bytes of a strictly formed hex text: "hh hh hh", nothing else.
std::optional<Bytes> strictBytes(std::string_view hex, std::string* why) {
    Bytes out;
    size_t i = 0;
    while (i < hex.size()) {
        // The length test comes first so that hex[i + 1] stays in range. For "63 6" the second
        // byte starts at 3, and 3 + 2 exceeds the length 4, so the text is refused.
        if (i + 2 > hex.size() || hexDigit(hex[i]) < 0 || hexDigit(hex[i + 1]) < 0) {
            *why = "a byte is not two hex digits at " + std::to_string(i);
            return std::nullopt;
        }
        out.push_back(static_cast<uint8_t>(hexDigit(hex[i]) * 16 + hexDigit(hex[i + 1])));
        i += 2;
        if (i == hex.size()) break;
        if (hex[i] != ' ') {
            *why = "bytes are not separated by a blank at " + std::to_string(i);
            return std::nullopt;
        }
        if (++i == hex.size()) {
            *why = "a blank at the end";
            return std::nullopt;
        }
        if (hex[i] == ' ') {
            *why = "two blanks in a row at " + std::to_string(i);
            return std::nullopt;
        }
    }
    return out;
}

std::string dotted(const Bytes& value) {
    Bytes b = value;
    b.resize(4, 0);
    return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." + std::to_string(b[3]);
}
} // namespace

bool isBroadcastSearch(std::string_view hex) {
    const auto units = parseHexUnits(hex);
    // The size comparison must come first, since std::equal gets no end for the units.
    return units && units->size() == kSearch.size() &&
           std::equal(kSearch.begin(), kSearch.end(), units->begin(),
                      [](char c, uint16_t u) { return static_cast<unsigned char>(c) == u; });
}

std::optional<BroadcastFrame> parseBroadcastFrame(std::string_view hex, std::string* why) {
    std::string ignored;
    if (!why) why = &ignored;
    const auto bytes = strictBytes(hex, why);
    if (!bytes) return std::nullopt;
    const Bytes& b = *bytes;
    static const Bytes kTag{0x63, 0x66, 0x67, 0x22};
    if (b.size() < kTag.size() || !std::equal(kTag.begin(), kTag.end(), b.begin())) {
        *why = "no cfg\" tag";
        return std::nullopt;
    }
    // The search starts after the four tag bytes, so the tag's own quote is not taken for the
    // closing one.
    const auto close = std::find(b.begin() + 4, b.end(), 0x22);
    // After the closing quote: the packet byte, a command and the checksum.
    if (close == b.end() || b.end() - close < 4) {
        *why = "the tag has no closing quote, or nothing follows it";
        return std::nullopt;
    }
    // The last byte is the checksum and stays out of the sum. A sum of 1000 gives 1000 % 256 =
    // 232, and shifted right once 116.
    unsigned sum = 0;
    for (auto it = b.begin(); it != b.end() - 1; ++it) sum += *it;
    if (((sum % 256) >> 1) != b.back()) {
        *why = "wrong checksum";
        return std::nullopt;
    }
    BroadcastFrame frame;
    frame.sn.assign(b.begin() + 4, close);
    frame.packet = *(close + 1);
    const Units command(close + 2, b.end() - 1);
    const auto commands = parseV1Commands(command);
    // Besides the single command, rawBytes must find nothing left over.
    if (commands.size() != 1 || !rawBytes(command).empty()) {
        *why = "not exactly one command";
        return std::nullopt;
    }
    frame.command = commands.front();
    return frame;
}

bool applyBroadcastCommand(Printer& printer, const V1Command& c) {
    if (c.verb == "do") {
        const std::string name = c.args.empty() ? std::string() : c.args.front();
        if (name == "unlock_para") {
            printer.unlocked = true;
            return true;
        }
        // A save falls through to the return of false below, so it is counted but not echoed.
        if (name == "save_param_zone" && printer.unlocked) ++printer.paramZoneSaves;
        if (name == "reset_printer") printer.unlocked = false;
        return false;
    }
    // A setkey to a locked printer changes nothing and gets no echo.
    if (c.verb != "setkey" || !c.hasTail || c.level != 1 || !printer.unlocked) return false;
    const bool wifi = printer.wifi;
    const uint16_t key = c.keyId;
    if (key == (wifi ? kWifiDhcp : kWiredDhcp) && c.length == 1 && c.value.size() == 1) {
        printer.dhcp = c.value[0] != 0;
    } else if (c.length == 4 && c.value.size() == 4 && key == (wifi ? kWifiIp : kWiredIp)) {
        printer.ip = dotted(c.value);
    } else if (c.length == 4 && c.value.size() == 4 && key == (wifi ? kWifiMask : kWiredMask)) {
        printer.mask = dotted(c.value);
    } else if (c.length == 4 && c.value.size() == 4 && key == (wifi ? kWifiGateway : kWiredGateway)) {
        printer.gateway = dotted(c.value);
    } else {
        return false;
    }
    return true;
}

} // namespace molv::sim
