/*
 * Turns one form parameter into a printer command, awaits the reply and folds it into a Result.
 * functionType picks the command family on both paths: 1 addresses a key by its id, type and
 * length, 2 a value by valID, and anything else ends with errorFunctionType before a command is
 * sent. A read decodes the reply's data, while a write takes only the code and message from it.
 * Failures the printer reports come back as a Result, but encoding and decoding errors leave as
 * exceptions, so a caller has to handle both.
 */
#include "app/request/dynamic_form.h"

#include "app/const/error_text.h"
#include "app/request/promise.h"
#include "app/tool/codec/codec_error.h"
#include "app/tool/codec/custom_instruction.h"
#include "app/tool/codec/read_data.h"
#include "app/tool/console.h"
#include "app/tool/log_utils.h"
#include "platform/core/translator.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace molv::dynamic_form {
namespace {

using Json = nlohmann::ordered_json;

bool isBuzzer(int keyID) {
    return std::find(std::begin(kBuzzerKeys), std::end(kBuzzerKeys), keyID) != std::end(kBuzzerKeys);
}

// A text member of the reply; empty when absent.
QString textMember(const Json& reply, const char* key) {
    // find by key needs an object, so a null or plain text reply ends here as an empty text;
    // callers can pass a reply without checking its shape first.
    if (!reply.is_object()) return {};
    const auto it = reply.find(key);
    if (it == reply.end() || it->is_null()) return {};
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    // Data must be text because the decoders work on it, so another type throws instead of being
    // decoded as JSON source. Other members are dumped: a msg of 12 becomes the text "12".
    if (std::string_view(key) == "data") throw std::runtime_error("the reply data is not text");
    return QString::fromStdString(it->dump());
}

void printConfig(const FormItemConfig& c) {
    const QString head = QStringLiteral("getResponseData**************config.");
    const QString tail = QStringLiteral("*****************：");
    console::print(head + QStringLiteral("functionType") + tail + QString::number(c.functionType));
    console::print(head + QStringLiteral("valID") + tail + c.valID);
    console::print(head + QStringLiteral("keyLength") + tail + QString::number(c.keyLength));
    console::print(head + QStringLiteral("keyType") + tail + QString::number(c.keyType));
    console::print(head + QStringLiteral("keyID") + tail + QString::number(c.keyID));
    console::print(head + QStringLiteral("keyScalerParam") + tail + FormItemConfig::optionalText(c.keyScalerParam));
    console::print(head + QStringLiteral("getDPIType") + tail + QString::number(c.getDPIType));
    console::print(head + QStringLiteral("rangeType") + tail + QString::number(c.rangeType));
}

Result makeResult(const QString& itemKey, Status status, QString data, QString message, QString mark) {
    // An empty message means the reply had nothing to say, and the status then supplies the text.
    // The success flag is derived from the status alone.
    if (message.isEmpty()) message = statusText(status);
    return Result{itemKey, status == Status::success, std::move(data), std::move(message), std::move(mark)};
}

} // namespace

QCoro::Task<Result> sendData(QString handle, QString itemKey, FormItemConfig config, int clearBuffer, Type type,
                             QString value) {
    // The value comes before the config in writeData; a read ignores the value altogether.
    if (type == Type::write) co_return co_await writeData(handle, itemKey, value, config, clearBuffer);
    co_return co_await readData(handle, itemKey, config, clearBuffer);
}

QCoro::Task<Result> readData(QString handle, QString itemKey, FormItemConfig config, int clearBuffer) {
    printConfig(config);
    QString command;
    bool isValue = false;
    if (config.functionType == 1) {
        command = custom_instruction::getKey(config.keyID, config.keyType, config.keyLength);
    } else if (config.functionType == 2) {
        command = custom_instruction::getVal(config.valID);
        isValue = true;
    } else {
        co_return makeResult(itemKey, Status::errorFunctionType, QString(), QString(), QString());
    }

    const Json reply = co_await promise::getResponseData(handle, command, isValue, clearBuffer);
    Status status = Status::fail;
    QString value;
    QString message;
    // Only numbers and addresses may be written to the log: a text key, a value parameter or the
    // raw buzzer reply can be a password read back from the printer.
    bool valueLoggable = false;
    // No answer can arrive as null or as an empty string. Both are sorted out before isCodeZero
    // looks at the reply, and textMember then finds no msg in them, so the Result carries the text
    // of Status::fail.
    const bool noReply = reply.is_null() || (reply.is_string() && reply.get_ref<const std::string&>().empty());
    if (noReply || !promise::isCodeZero(reply)) {
        message = textMember(reply, "msg");
    } else {
        status = Status::success;
        const QString data = textMember(reply, "data");
        // Tested before functionType, so a config with keyID 219 or 251 gets its data undecoded
        // even when it was read as a value. valueLoggable stays false on this branch.
        if (isBuzzer(config.keyID)) {
            value = data;
        } else if (config.functionType == 1) {
            LogUtils::d(QStringLiteral("*** toolReadData ***   functionType=1 deal response readKey data is >"));
            value = read_data::readKeyData(config.keyType, data, config.keyScalerType, config.keyScalerParam);
            // Key type 1 is the text key, which may hold a password; with it the log lines below
            // get an empty string in place of the value.
            valueLoggable = config.keyType != 1;
            LogUtils::d(QStringLiteral("*** toolReadData ***   readKey dest data is->") +
                        (valueLoggable ? value : QString()));
        } else {
            LogUtils::d(QStringLiteral("*** toolReadData ***   functionType=2  deal response readVal data is >"));
            value = read_data::readValData(data);
            LogUtils::d(QStringLiteral("*** toolReadData ***   readVal dest data is->"));
        }
        LogUtils::d(QStringLiteral("*** toolReadData ***   rangeType is >") + QString::number(config.rangeType));
        // For the other range types a successful read drops the printer's msg, and makeResult
        // fills in the success text instead.
        if (config.rangeType == 1 || config.rangeType == 2) message = textMember(reply, "msg");
    }
    LogUtils::d(QStringLiteral("*** toolReadData ***   config ->") + config.toString() + QStringLiteral(" data -> ") +
                (valueLoggable ? value : QString()) + QStringLiteral(" msg -> ") + message);
    co_return makeResult(itemKey, status, value, message, QString());
}

QCoro::Task<Result> writeData(QString handle, QString itemKey, QString value, FormItemConfig config, int clearBuffer) {
    Json reply;
    if (config.functionType == 2) {
        // The value travels quoted inside the command: one that could end its argument is not sent.
        if (!custom_instruction::isSendableArgument(value))
            co_return makeResult(itemKey, Status::fail, QString(), molv::tr(QStringLiteral("commandValueRefused")),
                                 QStringLiteral("0"));
        reply = co_await promise::getWriteData(handle, custom_instruction::setVal(config.valID, value));
    } else if (config.functionType == 1) {
        // A numeric key without its scaler cannot be encoded; -1 is refused as a scaler type.
        const int scalerType = config.keyScalerType.value_or(-1);
        // Types 101 to 106 are scaled numbers. Scaler type 0 works without a parameter, any other
        // needs one: type 103 with neither scaler field set becomes -1 here and throws before a
        // command is built, whereas a missing parameter that gets past this check is passed on as
        // 0.
        const bool numeric = config.keyType >= 101 && config.keyType <= 106;
        if (numeric && scalerType != 0 && !config.keyScalerParam) throw CodecError("the scaler parameter is missing");
        const QString command = custom_instruction::setKey(config.keyID, config.keyLength, config.keyType, scalerType,
                                                           config.keyScalerParam.value_or(0), value);
        reply = co_await promise::getResponseData(handle, command, false, clearBuffer);
    } else {
        co_return makeResult(itemKey, Status::errorFunctionType, QString(), QString(), QStringLiteral("0"));
    }
    // Write results carry the mark "0" on every path, where reads leave the mark empty. The null
    // check comes first so that a missing reply gets the plain failure text, not one looked up
    // from a code.
    if (reply.is_null()) co_return makeResult(itemKey, Status::fail, QString(), QString(), QStringLiteral("0"));
    if (promise::isCodeZero(reply))
        co_return makeResult(itemKey, Status::success, QString(), textMember(reply, "msg"), QStringLiteral("0"));
    // value() throws on anything but an object, so other replies give a null code; a missing
    // member gives null as well.
    const Json code = reply.is_object() ? reply.value("code", Json()) : Json();
    co_return makeResult(itemKey, Status::fail, QString(), error_text::errorCode(code), QStringLiteral("0"));
}

} // namespace molv::dynamic_form
