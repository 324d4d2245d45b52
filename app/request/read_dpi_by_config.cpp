/*
 * Asks one printer for its resolution and returns it as decimal text. The "DPI" entry of the basic
 * settings decides whether a key query or a value query is sent and how the reply's data becomes
 * text. readDpiByConfig wraps read and turns its standard exceptions into the empty text. The
 * configuration is fetched anew on each call, so nothing is remembered between printers.
 */
#include "app/request/read_dpi_by_config.h"

#include "app/request/promise.h"
#include "app/tool/codec/custom_instruction.h"
#include "app/tool/codec/read_data.h"
#include "app/tool/device/system_config.h"
#include "app/tool/json_read.h"
#include "app/tool/log_utils.h"
#include "app/tool/redact.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>

namespace molv {
namespace {

using Json = nlohmann::ordered_json;

// A configuration number, written as a number or as a numeric text; 0 otherwise.
int number(const Json& entry, const char* key) {
    const auto it = entry.find(key);
    if (it == entry.end()) return 0;
    // Integers are tested first because is_number is true for them too; one that int32 cannot hold
    // gives 0.
    if (it->is_number_integer()) return json_read::int32(*it).value_or(0);
    if (it->is_number()) {
        // Whole part of a real, when an int holds it.
        const double n = it->get<double>();
        // The limits lie one beyond the int range because the cast drops the fraction:
        // 2147483647.9 passes and becomes 2147483647, while 2147483648.0 gives 0. Casting a value
        // outside the range, an infinity or a NaN would be undefined behaviour.
        return std::isfinite(n) && n > double(std::numeric_limits<int>::min()) - 1 &&
                       n < double(std::numeric_limits<int>::max()) + 1
                   ? static_cast<int>(n)
                   : 0;
    }
    // toInt gives 0 for text that is not a whole int: " 203 " is read as 203, "203.5" as 0.
    if (it->is_string()) return QString::fromStdString(it->get<std::string>()).trimmed().toInt();
    return 0;
}

// The first entry whose ParamName is "DPI" in any letter case wins. It is returned as a copy
// because the configuration it was found in is local.
std::optional<Json> dpiEntry() {
    const Json basic = system_config::getBasicConfig();
    if (!basic.is_object()) return std::nullopt;
    const auto list = basic.find("BasicSettingList");
    if (list == basic.end() || !list->is_array()) return std::nullopt;
    for (const Json& entry : *list) {
        // A malformed row is passed over, so it does not hide a good entry further down.
        if (!entry.is_object()) continue;
        const auto name = entry.find("ParamName");
        if (name != entry.end() && name->is_string() &&
            QString::fromStdString(name->get<std::string>()).toUpper() == QLatin1String("DPI"))
            return entry;
    }
    return std::nullopt;
}

// The bytes in reverse order as one hexadecimal number ("2c 01" is 300); empty when not hex.
QString littleEndianDecimal(const QString& hex) {
    // The reversal works on blank-separated parts, so the bytes must arrive apart: "2c 01" becomes
    // "012c", which is 300, but "2c01" is a single part and would give 11265.
    QStringList parts = hex.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    std::reverse(parts.begin(), parts.end());
    bool ok = false;
    // A value too large for 64 bits clears ok as well and so ends as the empty text.
    const qulonglong value = parts.join(QString()).toULongLong(&ok, 16);
    return ok ? QString::number(value) : QString();
}

QCoro::Task<QString> read(QString handle) {
    const std::optional<Json> entry = dpiEntry();
    if (!entry) {
        LogUtils::d(QStringLiteral("未配置DPI"));
        co_return QString();
    }
    const int keyType = number(*entry, "KeyType");
    const int functionType = number(*entry, "FunctionType");
    LogUtils::d(QStringLiteral("*** readDpiByConfig ***  KeyType is >") + QString::number(keyType) +
                QStringLiteral(", GetDPIType is >") + QString::number(number(*entry, "GetDPIType")) +
                QStringLiteral(", FunctionType is >") + QString::number(functionType));
    // Any FunctionType but 2, including a missing one that number reads as 0, sends the key query.
    const bool isValue = functionType == 2;
    const QString command =
        isValue ? custom_instruction::getVal(QStringLiteral("dpi")) : custom_instruction::getKey(253, keyType, 2);
    LogUtils::d(QStringLiteral("*** readDpiByConfig ***  readDpi dpiCode ") + command);

    const Json reply = co_await promise::getResponseData(handle, command, isValue, 1);
    // The code is taken out only for the log line; the object test is needed because value()
    // throws on a null reply.
    const Json code = reply.is_object() ? reply.value("code", Json()) : Json();
    LogUtils::d(QStringLiteral("*** readDpiByConfig ***  getDpiCode->") + redact::plainText(code));
    // The reply's data is printer output: the line shows it masked.
    LogUtils::d(QStringLiteral("*** readDpiByConfig ***  Dpi data->") + redact::hidden(QString()));

    QString result;
    // Without code 0 the result stays empty. Code 0 with missing or blank data gives "0", so a
    // caller can tell a printer that answered without a value from a failed read.
    if (promise::isCodeZero(reply)) {
        const auto data = reply.find("data");
        const QString hex =
            data != reply.end() && data->is_string() ? QString::fromStdString(data->get<std::string>()) : QString();
        if (hex.trimmed().isEmpty()) {
            result = QStringLiteral("0");
        } else {
            result = functionType == 1 ? littleEndianDecimal(hex) : read_data::readValData(hex);
            LogUtils::d(QStringLiteral("*** readDpiByConfig ***  最终dpi") + result);
        }
    }
    if (result.isEmpty() || result == QLatin1String("0")) LogUtils::d(QStringLiteral("dpi is null -》") + result);
    co_return result;
}

} // namespace

QCoro::Task<QString> readDpiByConfig(QString handle) {
    try {
        // An exception from read is rethrown where it is awaited, so the await has to stay inside
        // the try.
        QString result = co_await read(std::move(handle));
        co_return result;
    } catch (const std::exception& e) {
        LogUtils::d(QStringLiteral("*** readDpiByConfig ***  ") + QString::fromUtf8(e.what()));
        co_return QString();
    }
}

} // namespace molv
