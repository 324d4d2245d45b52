// Hex text parsing and formatting for the simulated device service.
#include "platform/device_service/hex_text.h"

#include <cctype>

namespace molv::sim {

namespace {
// The -1 result marks a character that is no hex digit; parseHexUnits refuses the text on it.
int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isBlank(char c) {
    // The cast matters because isspace is undefined for negative values, which a char above 0x7f
    // is where char is signed.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The lead byte carries the sequence length and the top bits, and each following byte carries six
// more: U+20AC becomes e2 82 ac.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}
} // namespace

// "1b 263A" gives 0x001b and 0x263a. A blank text gives an empty list, which is distinct from the
// nullopt of a refused one.
std::optional<Units> parseHexUnits(std::string_view hex) {
    Units units;
    size_t i = 0;
    while (i < hex.size()) {
        if (isBlank(hex[i])) {
            ++i;
            continue;
        }
        uint32_t value = 0;
        size_t digits = 0;
        for (; i < hex.size() && !isBlank(hex[i]); ++i, ++digits) {
            const int d = digitValue(hex[i]);
            // Here digits counts those already taken, so a fifth is refused before value can
            // outgrow the 16-bit unit it is cast to.
            if (d < 0 || digits == 4) return std::nullopt;
            value = value * 16 + static_cast<uint32_t>(d);
        }
        units.push_back(static_cast<uint16_t>(value));
    }
    return units;
}

// 1250000 is 0x1312d0, so four bytes come out as d0 12 13 00. Keep count at 8 or less: shifting a
// 64-bit value by 64 is undefined.
Bytes littleEndian(unsigned long long value, size_t count) {
    Bytes out;
    for (size_t i = 0; i < count; ++i) out.push_back(static_cast<uint8_t>((value >> (8 * i)) & 0xFF));
    return out;
}

std::string toHex(const Bytes& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i) out += ' ';
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0xF];
    }
    return out;
}

// Characters are counted without checking that they are hex, and an odd one is rounded away. A
// four-digit token counts as two bytes although parseHexUnits makes one unit of it.
long long hexByteCount(std::string_view hex) {
    long long digits = 0;
    for (char c : hex)
        if (!isBlank(c)) ++digits;
    return digits / 2;
}

std::string utf16ToUtf8(const uint16_t* units, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t u = units[i];
        // The bound is tested before the next unit is read, so a high surrogate at the very end
        // falls through to the replacement branch.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // Each half holds ten bits above 0x10000: d83d de00 gives 0x10000 + 0xf400 + 0x200 =
            // 0x1f600.
            appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

Units utf8ToUtf16(std::string_view text) {
    Units out;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        uint32_t cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80)
            cp = c;
        else if ((c >> 5) == 0x6)
            cp = c & 0x1F, len = 2;
        else if ((c >> 4) == 0xE)
            cp = c & 0x0F, len = 3;
        else if ((c >> 3) == 0x1E)
            cp = c & 0x07, len = 4;
        // A sequence cut short by the end of the text becomes U+FFFD and only its lead byte is
        // consumed, which keeps the next loop from reading past the end.
        if (i + len > text.size()) len = 1, cp = 0xFFFD;
        for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += len;
        // The reverse of the joining in utf16ToUtf8: 0x1f600 less 0x10000 is 0xf600, split into
        // d83d and de00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<uint16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<uint16_t>(cp));
        }
    }
    return out;
}

} // namespace molv::sim
