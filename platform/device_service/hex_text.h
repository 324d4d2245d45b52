// Hex text as the device service carries it: blank-separated tokens, one per byte or UTF-16 code unit.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace molv::sim {

using Bytes = std::vector<uint8_t>;
using Units = std::vector<uint16_t>;

// Tokens of either case separated by any white space; a token of three or four digits is a code unit
// above ff. Nothing (not even an empty text) is refused but a token that is not hex or has more digits.
std::optional<Units> parseHexUnits(std::string_view hex);
// Two lower-case digits per byte joined by single blanks, no blank at the end.
std::string toHex(const Bytes& bytes);
// The lowest `count` bytes of a value, lowest first (a negative value in two's complement).
Bytes littleEndian(unsigned long long value, size_t count);
// The byte count a sender must state for a hex text: its hex digits without white space, halved.
long long hexByteCount(std::string_view hex);
// UTF-16 code units (surrogate pairs joined) as UTF-8; a lone surrogate becomes U+FFFD.
std::string utf16ToUtf8(const uint16_t* units, size_t count);
// Each character of a UTF-8 text as UTF-16 code units.
Units utf8ToUtf16(std::string_view text);

} // namespace molv::sim
