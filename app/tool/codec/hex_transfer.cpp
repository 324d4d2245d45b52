/*
 * Values are turned into blank-separated hex for a command, and such hex is read back. Decimal
 * text goes through parseDecimal, which gives a number or nothing; decimalValueToHex turns that
 * nothing into a CodecError. In the other direction hexToString relies on hexToUin8List, where a
 * piece that cannot be read becomes a 0 byte instead of an error. No state is kept between calls.
 */
#include "app/tool/codec/hex_transfer.h"

#include "app/tool/codec/codec_error.h"
#include "app/tool/console.h"

#include <QStringList>
#include <limits>

namespace molv::hex_transfer {

QString intToHex(std::int64_t n) {
    const bool negative = n < 0;
    // Negating in unsigned arithmetic also works for the smallest value, whose magnitude 2^63 does
    // not fit the signed type.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    QString digits = QString::number(magnitude, 16).toUpper();
    // Only a single digit is padded: 5 gives "05", 300 gives "12C" and -1 gives "-01".
    if (digits.size() < 2) digits.prepend(u'0');
    return negative ? QStringLiteral("-") + digits : digits;
}

QString decimalToLittleEndianHex(std::int64_t n, int count) {
    const auto bits = static_cast<std::uint64_t>(n);
    QString out;
    for (int i = 0; i < count; ++i) {
        if (i) out.append(u' ');
        // Shifting a 64-bit value by 64 or more is undefined, so bytes past the eighth are filled
        // from the sign. 300 in two bytes gives "2c 01", and -2 gives "fe ff".
        const auto byte = static_cast<unsigned>(i < 8 ? (bits >> (8 * i)) & 0xFF : (n < 0 ? 0xFF : 0));
        out.append(QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')));
    }
    return out;
}

std::optional<std::int64_t> parseDecimal(const QString& text) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    if (i == text.size()) return std::nullopt;
    std::uint64_t magnitude = 0;
    // The negative range reaches one further than the positive one, so "-9223372036854775808" is
    // accepted and the same digits without the minus are not.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    for (; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < '0' || u > '9') return std::nullopt;
        const std::uint64_t d = u - '0';
        // This is the test magnitude * 10 + d > limit rearranged so that it cannot overflow
        // itself.
        if (magnitude > (limit - d) / 10) return std::nullopt;
        magnitude = magnitude * 10 + d;
    }
    return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

QString decimalValueToHex(const QString& text) {
    const QStringList parts = text.split(u'.');
    // An IPv4 address has exactly four bytes; anything else would give the printer a malformed value.
    if (parts.size() != 4) throw CodecError("an address needs four parts");
    QStringList out;
    for (auto it = parts.crbegin(); it != parts.crend(); ++it) {
        const auto value = parseDecimal(*it);
        if (!value) throw CodecError("an address part is not a decimal integer");
        if (*value < 0 || *value > 255) throw CodecError("an address part is outside 0 to 255");
        out.append(intToHex(*value));
    }
    return out.join(u' ');
}

QString formatterMacValue(const QString& text) {
    QString out = text;
    return out.replace(u':', u' ');
}

QString bytesToHex(const QByteArray& bytes) {
    if (bytes.isEmpty()) return {};
    return QString::fromLatin1(bytes.toHex(' '));
}

QString strToHexString(const QString& text, std::optional<int> length) {
    QByteArray bytes = text.toUtf8();
    // The length counts UTF-8 bytes, not characters, and without a length nothing is padded.
    if (length && bytes.size() < *length) bytes.append(QByteArray(*length - bytes.size(), '\0'));
    return bytesToHex(bytes);
}

HexNumber parseHex(QStringView digits) {
    if (digits.isEmpty()) return {};
    std::uint64_t n = 0;
    for (const QChar c : digits) {
        const char16_t u = c.unicode();
        unsigned d;
        if (u >= '0' && u <= '9')
            d = u - '0';
        else if (u >= 'a' && u <= 'f')
            d = u - 'a' + 10;
        else if (u >= 'A' && u <= 'F')
            d = u - 'A' + 10;
        else
            return {};
        // Once any of the top four bits is set, one more digit would push it out. Leading zeros do
        // not count towards the limit, so a text longer than 16 digits can still fit.
        if (n >> 60) return {std::nullopt, true};
        n = n * 16 + d;
    }
    return {n, false};
}

namespace {
std::uint8_t pieceValue(QStringView piece) {
    qsizetype i = 0;
    bool negative = false;
    if (i < piece.size() && (piece[i] == u'-' || piece[i] == u'+')) negative = piece[i++] == u'-';
    // More than 64 bits is no number.
    const std::optional<std::uint64_t> read = parseHex(piece.mid(i)).value;
    if (!read) return 0;
    // The sign is applied before the low byte is taken: "-1" gives 0xFF, and "1ff" also gives
    // 0xFF.
    std::uint64_t value = *read;
    if (negative) value = 0 - value;
    return static_cast<std::uint8_t>(value & 0xFF);
}
} // namespace

QByteArray hexToUin8List(const QString& hex) {
    QByteArray out;
    // The split keeps empty pieces, so two blanks in a row produce a 0 byte between their
    // neighbours.
    for (const QStringView piece : QStringView(hex).split(u' ')) out.append(static_cast<char>(pieceValue(piece)));
    return out;
}

QString hexToString(const QString& hex) {
    QString rest = hex;
    // One terminator at most is removed, and only when something stands before it: "41 00" becomes
    // "41", while "41 00 00" keeps one zero byte.
    if (rest.size() >= 4 && rest.endsWith(QLatin1String(" 00"))) rest.chop(3);
    // QString::fromUtf8 replaces every malformed sequence with U+FFFD and cannot fail.
    return QString::fromUtf8(hexToUin8List(rest));
}

} // namespace molv::hex_transfer
