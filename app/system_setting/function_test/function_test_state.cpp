/*
 * Runs a configured command or a test label on the selected printers and boils the per-printer
 * results down to one outcome per press. A press checks its input, marks the reports busy and
 * starts a job; the job's coroutine goes through reconnect::reopenAndRun with a task function that
 * serves one printer, and its callback in the state object ends the busy mark and shows a notice,
 * stores results or emits a signal. A text print first asks the printer for its command language,
 * since that decides which form is written and how it is encoded.
 */
#include "app/system_setting/function_test/function_test_state.h"

#include "app/request/http_api.h"
#include "app/request/printer_name.h"
#include "app/request/promise.h"
#include "app/request/reconnect.h"
#include "app/system_setting/tools/text_print.h"
#include "app/tool/codec/codec_error.h"
#include "app/tool/codec/custom_instruction.h"
#include "app/tool/console.h"
#include "app/tool/device/system_config.h"
#include "app/tool/i18n.h"
#include "app/tool/json_read.h"
#include "app/tool/log.h"
#include "app/tool/redact.h"
#include "platform/core/translator.h"
#include "platform/engine/nothing_to_do.h"

#include <optional>

namespace molv {

namespace {
const QString kCrLf = QStringLiteral("\r\n");

// A missing key, a value of another type and a map that is no object all give the empty string, so
// callers need only test isEmpty.
QString textOf(const nlohmann::ordered_json& map, const char* key) {
    if (!map.is_object()) return {};
    const auto it = map.find(key);
    return it != map.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Only a JSON true enables an entry: the number 1, the text "true" or a missing key leaves it off,
// without an exception.
bool isEnabled(const nlohmann::ordered_json& map) {
    if (!map.is_object()) return false;
    const auto it = map.find("IsEnable");
    return it != map.end() && it->is_boolean() && it->get<bool>();
}

InfoItem textPrintRow(const QString& message) {
    return InfoItem{molv::tr(QStringLiteral("textPrintTest")), message};
}

// How a command press ended: the results in the order the printers finished, and the names of
// the printers that did not take it; nothing sent when no printer was left.
struct CommandOutcome {
    bool sent = false;
    QList<SinglePrinterTaskResult> results;
    QStringList failed;
};

// Takes the command by value, as the coroutine's frame must own it: the string in doCommand is
// gone once that call has returned.
QCoro::Task<CommandOutcome> sendCommand(QString command) {
    CommandOutcome out;
    // Declared outside the try so that the handler can name the batch's own printers. It is still
    // empty when the batch itself threw, and the handler then takes the batch id list.
    QList<qint64> ids;
    try {
        // Started before it is awaited: g++ destroys an argument of a co_await expression twice.
        function_test::CommandTask task{0, command};
        QCoro::Task<reconnect::BatchRun<SinglePrinterTaskResult>> sending =
            reconnect::reopenAndRun(std::move(task), &function_test::sendAsyncTask);
        const reconnect::BatchRun<SinglePrinterTaskResult> run = co_await std::move(sending);
        ids = run.ids;
        if (!ids.isEmpty()) {
            out.sent = true;
            out.results = run.results;
            // One bracket per printer: if the first took the command and the second did not, the
            // console shows "result: [[0], []]".
            QStringList codes;
            for (const SinglePrinterTaskResult& r : run.results) {
                QStringList one;
                for (const int code : r.codes) one << QString::number(code);
                codes << QLatin1Char('[') + one.join(QLatin1Char(',')) + QLatin1Char(']');
            }
            console::print(QStringLiteral("result: [") + codes.join(QStringLiteral(", ")) + QLatin1Char(']'));
            for (const qint64 id : notTaken(ids, run.results)) out.failed << printerName(id);
        }
    } catch (const std::exception& e) {
        console::print(QString::fromUtf8(e.what()));
        log::debugLog(e);
        // Whatever had not answered by then counts as not taken.
        out.failed.clear();
        // The list is emptied first because the loop in the try may have thrown halfway, and its
        // names would then appear twice.
        for (const qint64 id : ids.isEmpty() ? HttpApi::batchIdsList() : ids) out.failed << printerName(id);
    }
    co_return out;
}

// The text print on every selected printer: the rows of the printers that did not print it, under
// their names; nothing when no printer is selected.
QCoro::Task<std::optional<QList<InfoGroupItem>>> printText(QString text, QString language) {
    function_test::TextPrintTask task{0, text, language};
    QCoro::Task<reconnect::BatchRun<SinglePrinterTaskCommonResult<InfoItem>>> printing =
        reconnect::reopenAndRun(std::move(task), &function_test::singleTestTextPrintTask);
    const reconnect::BatchRun<SinglePrinterTaskCommonResult<InfoItem>> run = co_await std::move(printing);
    // Kept apart from an empty list, which means that no printer reported a problem: testTextPrint
    // shows success for the empty list and no notice for this one.
    if (run.ids.isEmpty()) co_return std::nullopt;
    QList<InfoGroupItem> groups;
    for (const auto& result : run.results) {
        if (result.rows.isEmpty()) continue;
        InfoGroupItem group{QString(), result.rows};
        // A printer that is not in the list keeps an empty group name, but its rows are still
        // shown.
        for (const Item& item : HttpApi::printerAllList())
            if (item.deviceRecord.id == result.id) {
                group.name = item.deviceRecord.name;
                break;
            }
        groups.append(group);
    }
    co_return groups;
}
} // namespace

FunctionTestState::FunctionTestState(QObject* parent) : FunctionTestState(getFunctionConfig(), parent) {}

// Anything but an object becomes an empty one, so the lookups find no key and the page offers
// neither functions nor the text print.
FunctionTestState::FunctionTestState(Json functionConfig, QObject* parent)
    : QObject(parent), functionConfig_(functionConfig.is_object() ? std::move(functionConfig) : Json::object()) {}

FunctionTestState::Json FunctionTestState::getFunctionConfig() {
    return system_config::getFunctionConfig();
}

QList<FunctionTestState::Json> FunctionTestState::enabledFunctions() const {
    QList<Json> out;
    const auto list = functionConfig_.find("FunctionList");
    if (list == functionConfig_.end() || !list->is_array()) return out;
    // isEnabled refuses anything but an object, so functionLabel and commandOf can look up keys in
    // each entry returned here.
    for (const Json& entry : *list)
        if (isEnabled(entry)) out.append(entry);
    return out;
}

bool FunctionTestState::showsTextPrintTest() const {
    const auto test = functionConfig_.find("PrintTestText");
    return test != functionConfig_.end() && isEnabled(*test);
}

QString FunctionTestState::functionLabel(const Json& entry, const QString& locale) {
    const auto list = entry.find("LanguageList");
    return i18n::getLanguageText(list != entry.end() ? *list : Json(), locale, textOf(entry, "FunctionName"));
}

QString FunctionTestState::commandOf(const Json& entry) {
    // Type 1 means that Do_Command holds a name to be turned into a command, which may throw
    // ArgumentError; with any other type Custom_Command is sent as it stands.
    const bool named = json_read::int32(entry, "FunctionType") == 1;
    if (named) {
        const QString name = textOf(entry, "Do_Command");
        return name.isEmpty() ? QString() : custom_instruction::doCommand(name);
    }
    return textOf(entry, "Custom_Command");
}

// Only "ru-ru" is tested for when printing. The other two values, and an unset language, lead to
// the same GBK form.
QList<SelItem> FunctionTestState::languageChoices() {
    return {{QStringLiteral("简体中文"), QStringLiteral("zh-cn")},
            {QStringLiteral("英语"), QStringLiteral("en-us")},
            {QStringLiteral("俄语"), QStringLiteral("ru-ru")}};
}

// Emits even when the value is unchanged, so a slot for changed must not call this setter
// unconditionally.
void FunctionTestState::setChooseLanguage(bool choose) {
    chooseLanguage_ = choose;
    emit changed();
}

void FunctionTestState::setChosenLanguage(const QString& language) {
    chosenLanguage_ = language;
    emit changed();
}

// Not a coroutine itself: the command is worked out and the busy mark set before the call returns,
// and the task handed back is the job's own or nothingToDo.
QCoro::Task<void> FunctionTestState::doCommand(Json entry) {
    // Cleared ahead of the early returns, so that a press that sends nothing does not leave the
    // previous press's results on show.
    commandResults_.clear();
    QString command;
    try {
        command = commandOf(entry);
    } catch (const ArgumentError&) {
        // A configured command name that would not stay one argument is not sent.
        reports_.notice(functionLabel(entry, Translator::instance().locale()) + QStringLiteral(": ") +
                            molv::tr(QStringLiteral("commandValueRefused")),
                        Reports::Kind::failure);
        return nothingToDo();
    }
    // Must come before busy: only the job's callback calls idle, and without a job the page would
    // stay busy.
    if (command.isEmpty()) return nothingToDo();
    reports_.busy(molv::tr(QStringLiteral("writing")));
    return commands_.run(sendCommand(command), [this](CommandOutcome outcome) {
        // First in the callback, so that the early return below cannot skip it.
        reports_.idle();
        commandResults_ = std::move(outcome.results);
        // No printer left: the re-open has told which it dropped.
        if (!outcome.sent) return;
        if (outcome.failed.isEmpty())
            reports_.notice(molv::tr(QStringLiteral("writeSuccess")), Reports::Kind::success);
        else
            reports_.notice(namedNotice(outcome.failed, molv::tr(QStringLiteral("writeFailed"))),
                            Reports::Kind::failure);
    });
}

QCoro::Task<void> FunctionTestState::testTextPrint() {
    if (testText_.isEmpty()) {
        reports_.notice(molv::tr(QStringLiteral("loadFileChar")), Reports::Kind::failure);
        return nothingToDo();
    }
    reports_.busy(molv::tr(QStringLiteral("writing")) + QStringLiteral("..."));
    // The job gets its own copies of the text and the language; edits made while it runs affect
    // the next press only.
    return textPrints_.run(printText(testText_, chosenLanguage_), [this](std::optional<QList<InfoGroupItem>> groups) {
        reports_.idle();
        if (!groups) return;
        // In a mixed batch only the printers with rows are reported, and no success notice appears
        // for the rest.
        if (groups->isEmpty())
            reports_.notice(molv::tr(QStringLiteral("writeSuccess")), Reports::Kind::success);
        else
            emit resultsReady(*groups);
    });
}

namespace function_test {

// Builds one ZPL label with a field per text line, 54 dots apart: the lines start at 15, 69, 123
// and so on. The caller must encode the result to match the form chosen here.
QString zplForm(const QString& text, const QString& language) {
    const QStringList lines = text_print::textLines(text);
    QString out;
    if (language == QLatin1String("ru-ru")) {
        // ^CI28 tells the printer to read the fields as UTF-8, so this form goes with the "utf8"
        // encoding in testTextPrintByZPL. Its length is fixed at 500 dots.
        out = QStringLiteral("^XA\r\n^CI28\r\n^LL500\r\n^FO0,10\r\n");
        for (qsizetype i = 0; i < lines.size(); ++i)
            out += QStringLiteral("^FO0,") + QString::number(54 * i + 15) +
                   QStringLiteral("\r\n^A@N,30,30,E:tt0003m_^FD") + lines[i] + QStringLiteral("^FS") + kCrLf;
    } else {
        // The length grows with the text: three lines give 54 * 3 + 100 = 262 dots, while the last
        // line starts at 54 * 2 + 15 = 123.
        out =
            QStringLiteral("^XA\r\n^LL") + QString::number(54 * lines.size() + 100) + QStringLiteral("\r\n^LH0,0\r\n");
        for (qsizetype i = 0; i < lines.size(); ++i)
            out += QStringLiteral("^FO80,") + QString::number(54 * i + 15) +
                   QStringLiteral("^CI14^A@N,24,24,E:SIMSUN.TTF^FD") + lines[i] + QStringLiteral("^FS") + kCrLf;
    }
    return out + QStringLiteral("^XZ") + kCrLf;
}

QString cpclForm(const QString& text) {
    const QStringList lines = text_print::textLines(text);
    // The header gives offset 0, 200 by 200 dpi, a height of 500 dots and one copy. CPCL is read
    // line by line, so each command ends with CR LF.
    QString out = QStringLiteral("! 0 200 200 500 1") + kCrLf;
    // The last number is the vertical position, 40 dots further for each line: 40, 80, 120.
    for (qsizetype i = 0; i < lines.size(); ++i)
        out += QStringLiteral("TEXT 5 0 78 ") + QString::number(40 * i + 40) + QLatin1Char(' ') + lines[i] + kCrLf;
    // PRINT ends the session and starts the printing, so FORM has to stand before it.
    return out + QStringLiteral("FORM") + kCrLf + QStringLiteral("PRINT") + kCrLf;
}

QString escForm(const QString& text) {
    return text_print::plainTextForm(text);
}

QCoro::Task<SinglePrinterTaskResult> sendAsyncTask(CommandTask params) {
    const QString handle = HttpApi::printerIdMap().value(params.id);
    const Json reply = co_await promise::getWriteData(handle, params.command);
    SinglePrinterTaskResult result{params.id, {}};
    if (promise::isCodeZero(reply)) result.codes.append(0);
    co_return result;
}

// Rows stand for failure: printText skips a result without any, so each path that did not print
// must add one.
QCoro::Task<SinglePrinterTaskCommonResult<InfoItem>> singleTestTextPrintTask(TextPrintTask params) {
    const QString handle = HttpApi::printerIdMap().value(params.id);
    const QString text = params.text;
    const QString language = params.language;
    SinglePrinterTaskCommonResult<InfoItem> result{params.id, {}};
    const std::optional<QString> type = co_await text_print::getCommonType(handle, kLanguageQueryTries);
    // Only a masked form of the answer goes to the console, as with the texts and commands below.
    console::print(QStringLiteral("commandType -> ") + (type ? redact::hidden(*type) : QStringLiteral("null")));
    if (!type) {
        result.rows.append(textPrintRow(molv::tr(QStringLiteral("noLanguageAnswer"))));
        co_return result;
    }
    Json written;
    // The answer must match in full: "0" or "1" would count as unknown, and then nothing is
    // written to the printer.
    if (*type == QLatin1String("00"))
        written = co_await testTextPrintByZPL(handle, text, language);
    else if (*type == QLatin1String("01"))
        written = co_await testTextPrintByCPCL(handle, text);
    else if (*type == QLatin1String("02"))
        written = co_await testTextPrintByESC(handle, text);
    else {
        result.rows.append(textPrintRow(molv::tr(QStringLiteral("unknownInstructionType"))));
        co_return result;
    }
    // The row is added even if its message is empty, since a result without rows would pass for a
    // success.
    if (!promise::isCodeZero(written)) result.rows.append(textPrintRow(json_read::textOrEmpty(written, "msg")));
    co_return result;
}

QCoro::Task<Json> testTextPrintByZPL(QString handle, QString text, QString language) {
    console::print(QStringLiteral("data->") + redact::hidden(text));
    console::print(QStringLiteral("textList->") + redact::hidden(text_print::textLines(text).join(u',')));
    // Has to be the same test as in zplForm: a form written in the other encoding would print
    // wrong characters.
    const bool russian = language == QLatin1String("ru-ru");
    co_return co_await text_print::writeForm(handle, zplForm(text, language),
                                             russian ? QStringLiteral("utf8") : QStringLiteral("gbk"));
}

// The chosen language is not passed on to CPCL or ESC: both are written as GBK whatever the
// operator picked.
QCoro::Task<Json> testTextPrintByCPCL(QString handle, QString text) {
    const QString command = cpclForm(text);
    console::print(QStringLiteral("command->") + redact::hidden(command));
    co_return co_await text_print::writeForm(handle, command, QStringLiteral("gbk"));
}

QCoro::Task<Json> testTextPrintByESC(QString handle, QString text) {
    co_return co_await text_print::writeForm(handle, escForm(text), QStringLiteral("gbk"));
}

} // namespace function_test

} // namespace molv
