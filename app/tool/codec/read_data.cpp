#include "app/tool/codec/read_data.h"

#include "app/request/promise.h"
#include "app/tool/codec/codec_error.h"
#include "app/tool/codec/custom_instruction.h"
#include "app/tool/codec/hex_transfer.h"
#include "app/tool/console.h"
#include "app/tool/device/model_config_lookup.h"
#include "app/tool/json_read.h"
#include "app/tool/log_utils.h"
#include "app/tool/redact.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <limits>
#include <stdexcept>

namespace molv::read_data {
namespace {

using Json = nlohmann::ordered_json;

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
    QStringList pieces = hex.split(u' ');
    std::reverse(pieces.begin(), pieces.end());
    const QString digits = pieces.join(QString());
    if (digits.isEmpty()) throw CodecError("the reply is not one hexadecimal number");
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
            throw CodecError("the reply is not one hexadecimal number");
        if (n >> 60) throw CodecError("the reply number has more than 64 bits");
        n = n * 16 + d;
    }
    return n;
}

[[noreturn]] void tooLarge() {
    throw CodecError("the scaled reply value does not fit in 64 bits");
}

std::uint64_t magnitudeOf(std::int64_t v) {
    return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

SignedNumber normalized(bool negative, std::uint64_t magnitude) {
    return SignedNumber{negative && magnitude != 0, magnitude};
}

SignedNumber plus(SignedNumber a, std::int64_t b) {
    const bool bNegative = b < 0;
    const std::uint64_t bMagnitude = magnitudeOf(b);
    if (a.negative == bNegative) {
        if (a.magnitude > std::numeric_limits<std::uint64_t>::max() - bMagnitude) tooLarge();
        return normalized(a.negative, a.magnitude + bMagnitude);
    }
    if (a.magnitude >= bMagnitude) return normalized(a.negative, a.magnitude - bMagnitude);
    return normalized(bNegative, bMagnitude - a.magnitude);
}

SignedNumber times(SignedNumber a, std::int64_t p) {
    const std::uint64_t m = magnitudeOf(p);
    if (m != 0 && a.magnitude > std::numeric_limits<std::uint64_t>::max() / m) tooLarge();
    return normalized(a.negative != (p < 0), a.magnitude * m);
}

// s ÷ p truncated toward zero: for whole numbers this is exactly the truncated real quotient.
SignedNumber dividedTruncated(SignedNumber a, std::int64_t p) {
    return normalized(a.negative != (p < 0), a.magnitude / magnitudeOf(p));
}

QString realQuotientText(SignedNumber a, std::int64_t p) {
    const double s = static_cast<double>(a.magnitude) * (a.negative ? -1.0 : 1.0);
    return QString::number(s / static_cast<double>(p), 'g', QLocale::FloatingPointShortest);
}

// The numeric path of readKeyData.
QString readNumber(int keyType, const QString& hex, std::optional<int> scalerType, std::optional<int> scalerParam) {
    if (hex.isEmpty()) return {};
    LogUtils::d(QStringLiteral("readCommand111 keyScalarParam-> ") +
                (scalerParam ? QString::number(*scalerParam) : QStringLiteral("null")));
    const std::uint64_t n = replyNumber(hex);
    console::print(QStringLiteral("sunNum ") + QString::number(n));
    const SignedNumber s = countDataSum(keyType, n);
    LogUtils::d(QStringLiteral("readCommand111 dataNum-> ") + s.toString());
    if (!scalerParam) throw CodecError("the scaler parameter is missing");
    if (!scalerType || *scalerType < 0 || *scalerType > 4) throw CodecError("the scaler type is not 0 to 4");
    const std::int64_t p = *scalerParam;
    SignedNumber value;
    QString scaledText;
    switch (*scalerType) {
    case 0: value = s; break;
    case 1: value = plus(s, p); break;
    case 2: value = plus(s, -p); break;
    case 3:
        if (p == 0) throw CodecError("scaler 3 with parameter 0");
        scaledText = realQuotientText(s, p);
        value = dividedTruncated(s, p);
        break;
    default: value = times(s, p); break;
    }
    if (scaledText.isEmpty()) scaledText = value.toString();
    LogUtils::d(QStringLiteral("scalarMap[keyScalarType] -> ") + scaledText);
    QString result = value.toString();
    LogUtils::d(QStringLiteral("scalarMap[keyScalarType] ->data ") + result);
    return result;
}

QString replyText(const Json& reply) {
    if (reply.is_object())
        if (const auto it = reply.find("data"); it != reply.end() && it->is_string())
            return QString::fromStdString(it->get<std::string>());
    throw std::runtime_error("the reply carries no text data");
}

Json required(const Json& item, const char* key) {
    if (item.is_object())
        if (const auto it = item.find(key); it != item.end() && !it->is_null()) return *it;
    throw std::invalid_argument(std::string("the information item lacks ") + key);
}

int requiredInt(const Json& item, const char* key) {
    if (const std::optional<int> n = json_read::int32(required(item, key))) return *n;
    throw std::invalid_argument(std::string("the information item has no whole number ") + key);
}

// The one entry of ModelList named exactly so, or null. Two entries of one name are an error.
// The model's one entry, or null when it has none.
Json modelEntry(std::vector<Json> entries) {
    if (entries.size() > 1) throw std::runtime_error("two model entries of one ModelName");
    return entries.empty() ? Json() : std::move(entries.front());
}

Json versionItem(const Json& entry) {
    const auto info = entry.find("PrinterInfoConfig");
    if (info == entry.end() || !info->is_object()) return Json();
    return info->value("PrinterVersion", Json());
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
        if (hex.isEmpty()) return text;
    }
    LogUtils::d(QStringLiteral("readKeyData----------> ") + text);
    return text;
}

QCoro::Task<std::optional<QString>> getDeviceInfo(Json item, QString handle) {
    LogUtils::d(QStringLiteral("*** getDeviceInfo ***  get Device Info Start"));
    const int keyID = requiredInt(item, "KeyID");
    const int keyType = requiredInt(item, "KeyType");
    const int keyLength = requiredInt(item, "KeyLength");
    const std::optional<QString> valText = json_read::text(required(item, "ValID"));
    const std::optional<bool> enabledFlag = json_read::boolean(required(item, "IsEnable"));
    if (!valText || !enabledFlag)
        throw std::invalid_argument("the information item has no text ValID or flag IsEnable");
    const QString valID = *valText;
    const bool enabled = *enabledFlag;
    const Json functionType = item.value("FunctionType", Json());
    if (enabled && functionType == 1) {
        const QString command = custom_instruction::getKey(keyID, keyType, keyLength);
        const Json reply = co_await promise::getResponseData(handle, command, false, 1);
        LogUtils::d(QStringLiteral("********getDeviceInfo1********:") + redact::plainText(reply) +
                    QStringLiteral(" printerId >") + handle);
        if (reply.is_null()) co_return QString();
        co_return readKeyData(keyType, replyText(reply));
    }
    if (enabled && functionType == 2) {
        const QString command = custom_instruction::getVal(valID);
        console::print(QStringLiteral("getVal device Version code") + command);
        const Json reply = co_await promise::getResponseData(handle, command, true, 1);
        LogUtils::d(QStringLiteral("********getDeviceInfo2******** getDeviceInfo2:") + redact::plainText(reply) +
                    QStringLiteral(" printerId >") + handle);
        if (reply.is_null()) co_return QString();
        co_return readValData(replyText(reply));
    }
    LogUtils::d(QStringLiteral("*** getDeviceInfo ***  get Device Info end"));
    co_return std::nullopt;
}

namespace {
// The firmware version through the model's PrinterVersion item; nothing when the model has no
// entry. `name` and `banner` are the two spellings of the caller in its log lines.
QCoro::Task<std::optional<QString>> firmwareVersion(QString modelName, QString handle, QString name, QString banner) {
    LogUtils::d(name + QStringLiteral("  Start. Param model is ") + modelName);
    const Json entry = modelEntry(co_await modelConfigLookup().modelEntries(modelName));
    if (entry.is_null()) {
        LogUtils::d(banner + QStringLiteral(" no ") + modelName +
                    QStringLiteral(" in configAll.read sn fail then return "));
        co_return std::nullopt;
    }
    LogUtils::d(name + QStringLiteral("  Start read Version printerId ") + handle);
    const QString version = (co_await getDeviceInfo(versionItem(entry), handle)).value_or(QString());
    LogUtils::d(banner + QStringLiteral("End read Version. version > ") + version + QStringLiteral(" printerId > ") +
                handle);
    co_return version;
}
} // namespace

QCoro::Task<SnVersion> getSnVersion(QString modelName, QString handle) {
    const auto version = co_await firmwareVersion(modelName, handle, QStringLiteral("*** getSnVersion ***"),
                                                  QStringLiteral("********getSnVersion********"));
    co_return SnVersion{QString(), version.value_or(QString())};
}

QCoro::Task<QString> readVersion(QString modelName, QString handle) {
    const auto version = co_await firmwareVersion(modelName, handle, QStringLiteral("***getVersion***"),
                                                  QStringLiteral("********getVersion********"));
    co_return version.value_or(QString());
}

QCoro::Task<QString> getDeviceModelTypeInfo(QString handle) {
    LogUtils::d(QStringLiteral("*** getDeviceModelTypeInfo *** Start"));
    // A getkey of key 4, 32 bytes, at level 00: the model query every printer answers.
    static const QString query = QStringLiteral("1b 1c 26 20 56 31 20 67 65 74 6b 65 79 0d 0a 00 04 00 20");
    const Json reply = co_await promise::getResponseData(handle, query, false, 1);
    const QString name = reply.is_null() ? QString() : readKeyData(1, replyText(reply));
    LogUtils::d(QStringLiteral("*** getDeviceModelTypeInfo *** analysis device model data is:") + name);
    LogUtils::d(QStringLiteral("*** getDeviceModelTypeInfo *** end"));
    co_return name;
}

QCoro::Task<QString> getShowVersionTag(QString modelName) {
    const bool listed = !(co_await modelConfigLookup().modelEntries(modelName)).empty();
    LogUtils::d(QStringLiteral("***getShowVersionTag*** match with configAll Start "));
    console::print(QStringLiteral("测试 把机器返回的名字 和本地文件比对"));
    if (listed) {
        LogUtils::d(QStringLiteral("********getShowVersionTag******** end.There has specified model configuration ") +
                    modelName);
        co_return modelName;
    }
    const QString generic = co_await modelConfigLookup().commonConfigName(modelName);
    LogUtils::d(QStringLiteral("********getShowVersionTag******** There is no specified model configuration ") +
                modelName);
    LogUtils::d(QStringLiteral("********getShowVersionTag******** match with configAll end.  Read the generic "
                               "configuration document named-> ") +
                generic);
    co_return generic;
}

} // namespace molv::read_data
