/*
 * Builds the text print test as ZPL, CPCL or plain text and sends it to the first selected
 * printer. printOnFirst() re-opens the printers, takes the first id left and chooses by the
 * model's configuration between asking for the command language and one fixed label. Both ways end
 * in writeForm(), which encodes the command and turns the service's reply into a code and a
 * message. An empty optional from printOnFirst() means that no printer was there, which is
 * different from a failed print.
 */
#include "app/system_setting/tools/text_print.h"

#include "app/const/error_text.h"
#include "app/request/http_api.h"
#include "app/request/promise.h"
#include "app/request/reconnect.h"
#include "app/tool/codec/custom_instruction.h"
#include "app/tool/console.h"
#include "app/tool/json_read.h"
#include "app/tool/redact.h"
#include "platform/core/translator.h"

#include <utility>

namespace molv::text_print {

namespace {
constexpr int kCommandLanguageKey = 312;
const QString kCrLf = QStringLiteral("\r\n");

Json outcome(int code, const QString& msg) {
    Json result = Json::object();
    result["code"] = code;
    // An empty text leaves "msg" out altogether, so a success is just {"code": 0}.
    if (!msg.isEmpty()) result["msg"] = msg.toStdString();
    return result;
}
} // namespace

bool isAskingModel(const Json& functionConfig) {
    if (!functionConfig.is_object()) return false;
    const auto test = functionConfig.find("PrintTestText");
    if (test == functionConfig.end() || !test->is_object()) return false;
    const auto type = test->find("FunctionType");
    return type != test->end() && type->is_string() && type->get<std::string>() == kAskingModel;
}

QStringList textLines(const QString& text) {
    // An empty text gives one empty line, not none, so the labels built from it have at least one
    // row.
    return text.split(QLatin1Char('\n'));
}

QString testTextPrintByZPL(const QString& font, const QString& text) {
    const QStringList lines = textLines(text);
    // The label length grows with the text: three lines give 54 * 3 + 100 = 262, with the rows at
    // 10, 64 and 118. No line break follows the number; the caret of the next command ends it.
    QString out = QStringLiteral("^XA") + kCrLf + QStringLiteral("^LL") + QString::number(54 * lines.size() + 100);
    for (qsizetype i = 0; i < lines.size(); ++i)
        out += QStringLiteral("^FO0,") + QString::number(54 * i + 10) + QStringLiteral("^A@N,50,50,E:") + font +
               QStringLiteral("^FD") + lines[i] + QStringLiteral("^FS") + kCrLf;
    return out + QStringLiteral("^XZ") + kCrLf;
}

QString testTextPrintByCPCL(const QString& text) {
    const QStringList lines = textLines(text);
    QString out = QStringLiteral("! 0 200 200 60 1") + kCrLf;
    // Rows stand 30 apart, starting at 8, so the second line is at 38.
    for (qsizetype i = 0; i < lines.size(); ++i)
        out += QStringLiteral("T 9 0 78 ") + QString::number(30 * i + 8) + QLatin1Char(' ') + lines[i] + kCrLf;
    return out + QStringLiteral("FORM") + kCrLf + QStringLiteral("PRINT") + kCrLf;
}

QString plainTextForm(const QString& text) {
    return text + kCrLf;
}

QString fixedZplForm(const QString& font, const QString& text, const QString& charset) {
    // The text goes into a single ^FD field as it is, line feeds included, unlike in
    // testTextPrintByZPL(). Any character set but "gbk" gets ^CI28.
    const QStringList lines{QStringLiteral("^XA"),
                            charset == QLatin1String("gbk") ? QStringLiteral("^CI14") : QStringLiteral("^CI28"),
                            QStringLiteral("^A@N,50,50,E:") + font,
                            QStringLiteral("^FO100,100"),
                            QStringLiteral("^FD") + text + QStringLiteral("^FS"),
                            QStringLiteral("^XZ")};
    return lines.join(kCrLf) + kCrLf;
}

QCoro::Task<std::optional<QString>> getCommonType(QString handle, int tryTime) {
    const QString command = custom_instruction::getKey(kCommandLanguageKey, 1, 1);
    const Json reply = co_await promise::getResponseDataOld(handle, command, tryTime);
    // No usable reply gives none, while an accepted reply without a string gives an empty text.
    // testTextPrintByK810ZEN() words these two cases differently.
    if (!promise::isCodeZero(reply)) co_return std::nullopt;
    const auto data = reply.find("data");
    const QString answer =
        data != reply.end() && data->is_string() ? QString::fromStdString(data->get<std::string>()) : QString();
    // Services pad the hex answer differently; "00 " and "00\r\n" are the same answer.
    co_return answer.trimmed();
}

QCoro::Task<Json> writeForm(QString handle, QString command, QString charset) {
    const Json reply = co_await promise::getWriteData(handle, promise::strToHexStr(command, charset));
    // Tested first, because a null reply holds no code to read.
    if (reply.is_null()) co_return outcome(-1, molv::tr(QStringLiteral("writeFailed")));
    if (promise::isCodeZero(reply)) co_return outcome(0, {});
    const Json& code = json_read::member(reply, "code");
    // A code that cannot be read as an integer becomes -1, but the message is still looked up from
    // the raw value.
    co_return outcome(json_read::int32(code).value_or(-1), error_text::errorCode(code));
}

QCoro::Task<Json> testTextPrintByK810ZEN(QString handle, TextPrintInput input) {
    const std::optional<QString> language = co_await getCommonType(handle);
    console::print(QStringLiteral("commandType -> ") + (language ? redact::hidden(*language) : QStringLiteral("null")));
    QString command;
    // Comparing an empty optional with a string is simply false, so a missing answer passes the
    // three comparisons and reaches its own branch.
    if (language == QLatin1String("00"))
        command = testTextPrintByZPL(input.font, input.text);
    else if (language == QLatin1String("01"))
        command = testTextPrintByCPCL(input.text);
    else if (language == QLatin1String("02"))
        command = plainTextForm(input.text);
    else if (!language)
        co_return outcome(-1, molv::tr(QStringLiteral("noLanguageAnswer")));
    else
        co_return outcome(-1, molv::tr(QStringLiteral("unknownInstructionType")));
    co_return co_await writeForm(handle, command, input.charset);
}

QCoro::Task<Json> testTextPrintByuR2KAnduM6B(QString handle, TextPrintInput input) {
    // The character set is used twice, for the ^CI command in the label and for encoding its
    // bytes; both have to come from the same value.
    co_return co_await writeForm(handle, fixedZplForm(input.font, input.text, input.charset), input.charset);
}

QString missingInput(const TextPrintInput& input) {
    // The pairs are tested in the order written: with font and character set both empty the result
    // is "noFontSelect".
    for (const auto& [missing, key] :
         {std::pair{input.font.isEmpty(), "noFontSelect"}, std::pair{input.text.isEmpty(), "enterTextTip"},
          std::pair{input.charset.isEmpty(), "noCharacterSelect"}})
        if (missing) return QLatin1String(key);
    return {};
}

QCoro::Task<std::optional<PrintOutcome>> printOnFirst(TextPrintInput input) {
    co_await reconnect::reconnect();
    // Read only when the re-open has ended; first() below needs a list that is not empty.
    if (HttpApi::batchIdsList().isEmpty()) co_return std::nullopt;
    PrintOutcome out;
    // The id and the handle are taken before the next wait, so a selection changed during the
    // print alters neither its target nor the printer named in the outcome.
    out.id = HttpApi::batchIdsList().first();
    const QString handle = HttpApi::printerIdMap().value(out.id);
    // The condition reads functionConfig before input is moved into one of the two calls.
    if (isAskingModel(input.functionConfig))
        out.result = co_await testTextPrintByK810ZEN(handle, std::move(input));
    else
        out.result = co_await testTextPrintByuR2KAnduM6B(handle, std::move(input));
    co_return out;
}

} // namespace molv::text_print
