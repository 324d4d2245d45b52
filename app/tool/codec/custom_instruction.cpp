/*
 * A command is written as text with character references, which dataProcess decodes and turns into
 * hex unit by unit. The text commands pass their arguments through quoted, which throws before
 * anything is assembled. getKey and setKey encode just the verb that way and append a byte tail,
 * already hex, after the encoded line end. setKey first chooses the value's encoding by key type
 * and scales numeric values with checked arithmetic, so a value it cannot encode throws and gives
 * no command.
 */
#include "app/tool/codec/custom_instruction.h"

#include "app/tool/codec/codec_error.h"
#include "app/tool/codec/hex_transfer.h"
#include "app/tool/codec/html_unescape.h"
#include "app/tool/console.h"
#include "app/tool/log_utils.h"

#include <QStringList>
#include <algorithm>
#include <limits>
#include <optional>

namespace molv::custom_instruction {
namespace {

// The references are decimal: after dataProcess the prefix begins "1b 1c 26 20". The bare "&"
// survives decoding because a blank follows it.
const QString kPrefix = QStringLiteral("&#027;&#028;& V1 ");
const QString kEnd = QStringLiteral("&#013;&#010;");

QString quoted(const QString& argument) {
    // The printer reads the argument up to the next quote and takes no escape: a value that would
    // break out of it is never put into a command.
    if (!isSendableArgument(argument))
        throw ArgumentError("a command argument holds a double quote, a control character or a character reference");
    return QLatin1Char('"') + argument + QLatin1Char('"');
}

QString command(const QString& verbAndArguments) {
    return dataProcess(kPrefix + verbAndArguments + kEnd);
}

QString level() {
    return QString::fromLatin1(byteParaLevel);
}

// Byte length of the tail by key type; nothing for a type that has no fixed width.
std::optional<int> fixedLength(int keyType) {
    // Type 1 is absent because its length comes from the caller. setKey relies on an entry here
    // for each other type it can write.
    switch (keyType) {
    case 2:
    case 108:
    case 105:
    case 106: return 4;
    case 3:
    case 4: return 6;
    case 101:
    case 102: return 1;
    case 103:
    case 104: return 2;
    default: return std::nullopt;
    }
}

[[noreturn]] void tooLarge() {
    throw CodecError("the scaled value does not fit");
}

// Checked arithmetic without compiler built-ins (the Windows build may not have them).
std::int64_t add(std::int64_t a, std::int64_t b) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    // The range is tested before adding, because signed overflow is undefined in C++. The
    // subtractions cannot overflow, since each runs only for the matching sign of b.
    if ((b > 0 && a > max - b) || (b < 0 && a < min - b)) tooLarge();
    return a + b;
}

std::int64_t multiply(std::int64_t a, std::int64_t b) {
    // Zero leaves here first, since the test below divides by the magnitude of b.
    if (a == 0 || b == 0) return 0;
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    // The smallest value has no positive counterpart, so it must not reach the negations below;
    // multiplying it by 1 is the one product that still fits.
    if (a == min || b == min) {
        if (a == 1 || b == 1) return a * b;
        tooLarge();
    }
    if ((a < 0 ? -a : a) > max / (b < 0 ? -b : b)) tooLarge();
    return a * b;
}

// The number the printer stores for the shown value v; only the selected scaling is computed.
std::int64_t scaledForWrite(std::int64_t v, int scalerType, std::int64_t p) {
    // With v = 10 and p = 3, types 0 to 4 store 10, 7, 13, 30 and 3.
    switch (scalerType) {
    case 0: return v;
    case 1: return add(v, -p);
    case 2: return add(v, p);
    case 3: return multiply(v, p);
    case 4:
        if (p == 0) throw CodecError("scaler 4 with parameter 0");
        // Dividing the smallest value by -1 would give 2^63, one more than the type can hold.
        if (v == std::numeric_limits<std::int64_t>::min() && p == -1) tooLarge();
        return v / p; // C++ division truncates toward zero
    default: throw CodecError("the scaler type is not 0 to 4");
    }
}

} // namespace

// "&#013;A" becomes "0d 41 ". The blank after the last unit stays, and getKey and setKey count on
// it when they append their tail without a separator.
QString dataProcess(const QString& text) {
    const QString decoded = htmlUnescape(text);
    QString out;
    out.reserve(decoded.size() * 3);
    for (const QChar c : decoded) {
        const char16_t u = c.unicode();
        // Only units below 0x10 need the zero; one above 0xFF simply has more digits, as U+4E2D
        // gives "4e2d".
        if (u < 0x10) out.append(u'0');
        out.append(QString::number(u, 16));
        out.append(u' ');
    }
    return out;
}

// "AT&T" passes, as no reference is named "T". "a&copy" is refused even without a semicolon,
// because HTML also knows "copy" in that form and decoding would change the value.
bool isSendableArgument(const QString& value) {
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if (u == u'"' || u < 0x20 || (u >= 0x7F && u <= 0x9F)) return false;
    }
    // "&#" is refused even where it starts no reference; a named one ("&quot;", "&NewLine;") is
    // refused where the decoding would change the value.
    return !value.contains(QLatin1String("&#")) && htmlUnescape(value) == value;
}

QString getVal(const QString& valID) {
    QString result = command(QStringLiteral("getval ") + quoted(valID));
    LogUtils::d(QStringLiteral("generate val command->") + result);
    return result;
}

QString setVal(const QString& valID, const QString& value) {
    return command(QStringLiteral("setval ") + quoted(valID) + QLatin1Char(' ') + quoted(value));
}

QString doCommand(const QString& name) {
    return command(QStringLiteral("do ") + quoted(name));
}

QString doSpecialCommand(const QString& first, const QString& second, const QString& third) {
    return command(QStringLiteral("do ") + quoted(first) + QLatin1Char(' ') + quoted(second) + QLatin1Char(' ') +
                   quoted(third));
}

QString getKey(int keyID, int keyType, int keyLength) {
    // A fixed width overrides the length passed in, and a text key asked for with length 0 uses
    // 32. getKey(300, 2, 0) therefore ends in the tail "01 2c 01 04": level, key id with its low
    // byte first, length.
    int length = keyLength;
    if (keyType == 1)
        length = keyLength == 0 ? 32 : keyLength;
    else if (const auto fixed = fixedLength(keyType))
        length = *fixed;
    const QString lengthHex = hex_transfer::intToHex(length);
    const QString keyHex = hex_transfer::decimalToLittleEndianHex(keyID, 2);
    const QString tail = level() + QLatin1Char(' ') + keyHex + QLatin1Char(' ') + lengthHex;
    QString result = command(QStringLiteral("getkey")) + tail;
    console::print(QStringLiteral("byteParaLevel->") + level() + QStringLiteral(",littleEndianHex->") + keyHex +
                   QStringLiteral(",byteParaLength->") + lengthHex);
    console::print(QStringLiteral("hexByte->") + tail);
    LogUtils::d(QStringLiteral("generate key command->") + result);
    return result;
}

// The length comes before the type here but after it in getKey; all are int, so the compiler does
// not notice a swap.
QString setKey(int keyID, int keyLength, int keyType, int keyScalerType, int keyScalerParam, const QString& value) {
    console::print(QStringLiteral("setKey keyType-> ") + QString::number(keyType));
    console::print(QStringLiteral("setKey keyScalarType-> ") + QString::number(keyScalerType));
    console::print(QStringLiteral("setKey keyScalarParam-> ") + QString::number(keyScalerParam));
    // The value can be a password: it is never printed or logged.
    QString valueHex;
    int length = keyLength;
    switch (keyType) {
    case 1:
        // The length travels in one byte; a larger one would also pad the value to that size.
        if (keyLength < 0 || keyLength > 0xFF) throw CodecError("the key length does not fit its byte");
        // Shorter text is filled with zero bytes: "AB" with length 4 gives "41 42 00 00".
        valueHex = hex_transfer::strToHexString(value, keyLength);
        break;
    case 2: valueHex = hex_transfer::decimalValueToHex(value); break;
    case 3:
    case 4: valueHex = hex_transfer::formatterMacValue(value); break;
    case 108: {
        QStringList parts = value.split(u'.');
        std::reverse(parts.begin(), parts.end());
        valueHex = hex_transfer::decimalValueToHex(parts.join(u'.'));
        break;
    }
    case 101:
    case 102:
    case 103:
    case 104:
    case 105:
    case 106: {
        const auto shown = hex_transfer::parseDecimal(value);
        if (!shown) throw CodecError("a numeric key value is not a decimal integer");
        // Scaling happens on the 64-bit number before it is cut into bytes, so a negative result
        // becomes two's complement: -1 for type 103 is "ff ff".
        const std::int64_t stored = scaledForWrite(*shown, keyScalerType, keyScalerParam);
        valueHex = hex_transfer::decimalToLittleEndianHex(stored, *fixedLength(keyType));
        break;
    }
    default: throw CodecError("the key type cannot be written");
    }
    // The default case above has already thrown for unlisted types, so the lookup has a value
    // here. A type added to the switch needs a width in fixedLength too.
    if (keyType != 1) length = *fixedLength(keyType);
    const QString lengthHex = hex_transfer::intToHex(length);
    const QString keyHex = hex_transfer::decimalToLittleEndianHex(keyID, 2);
    console::print(QStringLiteral("keyID->") + keyHex);
    console::print(QStringLiteral("byteParaLevel") + level());
    console::print(QStringLiteral("littleEndianHex") + keyHex);
    console::print(QStringLiteral("byteParaLength") + lengthHex);
    QStringList tail{level(), keyHex, lengthHex};
    // An empty text with length 0 has no value bytes; appending it anyway would leave a stray
    // blank at the end.
    if (!valueHex.isEmpty()) tail.append(valueHex);
    return command(QStringLiteral("setkey")) + tail.join(u' ');
}

} // namespace molv::custom_instruction
