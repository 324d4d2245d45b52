/*
 * Decodes printer replies, given as hex text, into the text shown for a value or a key. The key
 * type picks the path: addresses and dotted numbers are only reformatted, text is stripped of
 * control characters, and the remaining types go through a numeric path. That path reads the bytes
 * as one unsigned number, gives it a sign by key type and then applies the scaler. Sign and
 * magnitude are kept apart throughout, so that results can use all 64 bits, and a result beyond
 * them throws instead of wrapping.
 */
#include "app/tool/codec/read_data.h"

#include "app/tool/codec/codec_error.h"
#include "app/tool/codec/custom_instruction.h"
#include "app/tool/codec/hex_transfer.h"
#include "app/tool/console.h"
#include "app/tool/log_utils.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <limits>
#include <stdexcept>

namespace molv::read_data {
namespace {

// Line feeds and tabs count as controls, so a text of several lines comes out joined.
bool isControl(QChar c) {
    return c.unicode() <= 0x19 || c.unicode() == 0x7F;
}

QString withoutControls(QString text) {
    text.removeIf(isControl);
    return text;
}

QString bytesAsDecimal(const QByteArray& bytes, bool reversed) {
    QStringList parts;
    for (const char b : bytes) parts.append(QString::number(static_cast<unsigned char>(b)));
    if (reversed) std::reverse(parts.begin(), parts.end());
    return parts.join(u'.');
}

// The reversed pieces read as one hexadecimal number.
std::uint64_t replyNumber(const QString& hex) {
    // The least significant byte comes first: "34 12" becomes "1234", which is 4660. Only the
    // order of the pieces changes, not the digits inside one.
    QStringList pieces = hex.split(u' ');
    std::reverse(pieces.begin(), pieces.end());
    const hex_transfer::HexNumber n = hex_transfer::parseHex(pieces.join(QString()));
    if (n.tooLarge) throw CodecError("the reply number has more than 64 bits");
    if (!n.value) throw CodecError("the reply is not one hexadecimal number");
    return *n.value;
}

[[noreturn]] void tooLarge() {
    throw CodecError("the scaled reply value does not fit in 64 bits");
}

std::uint64_t magnitudeOf(std::int64_t v) {
    // Negating after the cast also works for the smallest int64, whose magnitude 2^63 has no
    // positive int64.
    return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

// Zero is never negative, so "-0" is never printed and two zeros compare equal.
SignedNumber normalized(bool negative, std::uint64_t magnitude) {
    return SignedNumber{negative && magnitude != 0, magnitude};
}

SignedNumber plus(SignedNumber a, std::int64_t b) {
    const bool bNegative = b < 0;
    const std::uint64_t bMagnitude = magnitudeOf(b);
    if (a.negative == bNegative) {
        // Tested before adding, because an unsigned sum would wrap silently.
        if (a.magnitude > std::numeric_limits<std::uint64_t>::max() - bMagnitude) tooLarge();
        return normalized(a.negative, a.magnitude + bMagnitude);
    }
    // With opposite signs the larger magnitude decides the sign: -3 plus 5 takes the last line and
    // gives 2.
    if (a.magnitude >= bMagnitude) return normalized(a.negative, a.magnitude - bMagnitude);
    return normalized(bNegative, bMagnitude - a.magnitude);
}

SignedNumber times(SignedNumber a, std::int64_t p) {
    const std::uint64_t m = magnitudeOf(p);
    // The test for zero guards the division; the division itself finds an overflow before the
    // product can wrap.
    if (m != 0 && a.magnitude > std::numeric_limits<std::uint64_t>::max() / m) tooLarge();
    return normalized(a.negative != (p < 0), a.magnitude * m);
}

// s ÷ p truncated toward zero: for whole numbers this is exactly the truncated real quotient.
SignedNumber dividedTruncated(SignedNumber a, std::int64_t p) {
    // p must not be 0, which readNumber checks beforehand. Dividing magnitudes drops the fraction
    // toward zero: -7 by 2 gives -3.
    return normalized(a.negative != (p < 0), a.magnitude / magnitudeOf(p));
}

QString realQuotientText(SignedNumber a, std::int64_t p) {
    // A double rounds magnitudes above 2^53, which is acceptable because this text goes only to
    // the log.
    const double s = static_cast<double>(a.magnitude) * (a.negative ? -1.0 : 1.0);
    return QString::number(s / static_cast<double>(p), 'g', QLocale::FloatingPointShortest);
}

// The numeric path of readKeyData.
QString readNumber(int keyType, const QString& hex, std::optional<int> scalerType, std::optional<int> scalerParam) {
    // An empty reply returns before the scaler checks, so missing scaler arguments are no error
    // here.
    if (hex.isEmpty()) return {};
    LogUtils::d(QStringLiteral("readCommand111 keyScalarParam-> ") +
                (scalerParam ? QString::number(*scalerParam) : QStringLiteral("null")));
    const std::uint64_t n = replyNumber(hex);
    console::print(QStringLiteral("sunNum ") + QString::number(n));
    const SignedNumber s = countDataSum(keyType, n);
    LogUtils::d(QStringLiteral("readCommand111 dataNum-> ") + s.toString());
    if (!scalerParam) throw CodecError("the scaler parameter is missing");
    if (!scalerType || *scalerType < 0 || *scalerType > 4) throw CodecError("the scaler type is not 0 to 4");
    // Widened to 64 bits so that -p below cannot overflow, even for the smallest int.
    const std::int64_t p = *scalerParam;
    SignedNumber value;
    QString scaledText;
    switch (*scalerType) {
    case 0: value = s; break;
    case 1: value = plus(s, p); break;
    case 2: value = plus(s, -p); break;
    case 3:
        if (p == 0) throw CodecError("scaler 3 with parameter 0");
        // For -7 and 2 the log gets "-3.5", while the returned value is -3.
        scaledText = realQuotientText(s, p);
        value = dividedTruncated(s, p);
        break;
    // Only scaler type 4 gets here, as the check above has rejected the values outside 0 to 4.
    default: value = times(s, p); break;
    }
    if (scaledText.isEmpty()) scaledText = value.toString();
    LogUtils::d(QStringLiteral("scalarMap[keyScalarType] -> ") + scaledText);
    QString result = value.toString();
    LogUtils::d(QStringLiteral("scalarMap[keyScalarType] ->data ") + result);
    return result;
}

} // namespace

QString SignedNumber::toString() const {
    return (negative ? QStringLiteral("-") : QString()) + QString::number(magnitude);
}

SignedNumber countDataSum(int keyType, std::uint64_t n) {
    console::print(QStringLiteral("字节整形为 ") + QString::number(keyType));
    auto signedOf = [n](int bits) {
        const std::uint64_t range = std::uint64_t{1} << bits;
        if (n < range / 2) return SignedNumber{false, n};
        // Both branches give n - range without unsigned wrap: at 8 bits, 254 gives -2 and 300
        // gives 44.
        return n >= range ? normalized(false, n - range) : normalized(true, range - n);
    };
    switch (keyType) {
    case 101: console::print(QStringLiteral("1字节整形")); return signedOf(8);
    case 103: console::print(QStringLiteral("2字节整形")); return signedOf(16);
    case 105: console::print(QStringLiteral("4字节整形")); return signedOf(32);
    case 102:
    case 104:
    case 106: console::print(QStringLiteral("字节类型为正整数102 104 106")); return SignedNumber{false, n};
    default:
        // Other key types are read as 16-bit signed from 32768 up: 65535 gives -1, while 32767
        // stays.
        if (n >= (std::uint64_t{1} << 15)) {
            console::print(QStringLiteral("dayu"));
            return signedOf(16);
        }
        console::print(QStringLiteral("其他类型"));
        return SignedNumber{false, n};
    }
}

QString readValData(const QString& hex) {
    if (hex.isEmpty() || hex == QLatin1String("00")) return {};
    QString text = withoutControls(hex_transfer::hexToString(hex));
    // Runs after the controls are gone, so a "_" that follows leading control characters is
    // dropped too.
    if (text.startsWith(u'_')) text.remove(0, 1);
    return text;
}

QString readKeyData(int keyType, const QString& hex, std::optional<int> keyScalerType,
                    std::optional<int> keyScalerParam) {
    LogUtils::d(QStringLiteral("readKeyData keyType -> ") + QString::number(keyType) +
                QStringLiteral(",readKeyData keyScalarType ->  ") +
                (keyScalerType ? QString::number(*keyScalerType) : QStringLiteral("null")));
    QString text;
    switch (keyType) {
    case 3:
    // These types keep their hex digits and change only the separator: "AA BB" gives "AA:BB".
    case 4: text = hex.split(u' ').join(u':'); break;
    case 108:
        text = bytesAsDecimal(hex_transfer::hexToUin8List(hex), false);
        LogUtils::d(QStringLiteral("readCommand111 data-> ") + text);
        break;
    case 2: text = bytesAsDecimal(hex_transfer::hexToUin8List(hex), true); break;
    case 1:
        // A text key can hold a password: its text is never logged.
        return withoutControls(hex_transfer::hexToString(hex));
    default:
        text = readNumber(keyType, hex, keyScalerType, keyScalerParam);
        // Returns early to leave out the closing log line for an empty reply.
        if (hex.isEmpty()) return text;
    }
    LogUtils::d(QStringLiteral("readKeyData----------> ") + text);
    return text;
}

} // namespace molv::read_data
