// Hex text of numbers, addresses and texts for the printer commands and back. Byte hex is two
// lower-case digits per byte joined by single blanks; lengths and address parts are upper case.
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace molv::hex_transfer {

// n in upper-case hexadecimal, at least two digits.
QString intToHex(std::int64_t n);
// The low `count` bytes of n (two's complement), least significant first.
QString decimalToLittleEndianHex(std::int64_t n, int count = 2);
// A dotted IPv4 address a.b.c.d as "D C B A" by intToHex. Throws CodecError unless it has four
// parts, each a decimal number from 0 to 255.
QString decimalValueToHex(const QString& text);
// "aa:bb:cc" as "aa bb cc"; the digits are not checked.
QString formatterMacValue(const QString& text);
// The UTF-8 bytes, padded with zero bytes up to `length` (never cut).
QString strToHexString(const QString& text, std::optional<int> length = std::nullopt);
// One byte per blank-separated piece; a piece that is not a hexadecimal number counts as 0.
QByteArray hexToUin8List(const QString& hex);
// The UTF-8 text of the bytes, a trailing 00 byte dropped; malformed sequences become U+FFFD.
QString hexToString(const QString& hex);

// Bytes as byte hex.
QString bytesToHex(const QByteArray& bytes);
// Hexadecimal digits (either case) read as one number.
struct HexNumber {
    std::optional<std::uint64_t> value; // none for the empty text, another character, or too many digits
    bool tooLarge = false; // more than 64 bits (found before a later character that is no digit)
};
HexNumber parseHex(QStringView digits);
// A whole decimal integer: optional sign and digits only.
std::optional<std::int64_t> parseDecimal(const QString& text);

} // namespace molv::hex_transfer
