// The function test page's state: the configured function buttons and their commands, and the text
// print test that asks every selected printer for its command language and prints the text in it.
// No widgets: the page draws it and shows the results and notices it reports.
#pragma once
#include "app/models/sel_item.h"
#include "app/request/async_task.h"
#include "app/tool/reports.h"
#include "app/widgets/controls/info_item.h"
#include "platform/engine/jobs.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <nlohmann/json.hpp>

namespace molv {

class FunctionTestState : public QObject {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    // Reads the current model's function configuration once.
    explicit FunctionTestState(QObject* parent = nullptr);
    FunctionTestState(Json functionConfig, QObject* parent);

    const Reports* reports() const { return &reports_; }

    // The current model's FunctionParam, or the empty object.
    static Json getFunctionConfig();
    const Json& functionConfig() const { return functionConfig_; }

    // The enabled entries of FunctionList, in list order; the function panel shows only with some.
    QList<Json> enabledFunctions() const;
    bool showsTextPrintTest() const;
    // An entry's button label: its LanguageList text for the locale, else its FunctionName.
    static QString functionLabel(const Json& entry, const QString& locale);
    // The hex command an entry sends; empty when it sends nothing.
    static QString commandOf(const Json& entry);

    static QList<SelItem> languageChoices();
    const QString& testText() const { return testText_; }
    void setTestText(const QString& text) { testText_ = text; }
    bool chooseLanguage() const { return chooseLanguage_; }
    void setChooseLanguage(bool choose);
    const QString& chosenLanguage() const { return chosenLanguage_; }
    void setChosenLanguage(const QString& language);

    // A function button's press: the entry's command to every selected printer while busy with
    // "writing"; it ends with "writeSuccess", or a failure naming the printers that did not take
    // it. When it ends, commandResults() holds the per-printer results of that press.
    QCoro::Task<void> doCommand(Json entry);
    const QList<SinglePrinterTaskResult>& commandResults() const { return commandResults_; }
    // The press of "send": every selected printer prints the test text in its own language; then
    // "writeSuccess", or the printers' rows through resultsReady.
    QCoro::Task<void> testTextPrint();

signals:
    // The flag or the chosen language changed: the text print panel is drawn again.
    void changed();
    void resultsReady(const QList<InfoGroupItem>& groups);

private:
    Json functionConfig_;
    QString testText_;
    bool chooseLanguage_ = false;
    QString chosenLanguage_;
    QList<SinglePrinterTaskResult> commandResults_;
    Reports reports_;
    // Presses overlap as they did: each one's outcome is applied when it ends.
    Jobs commands_{Jobs::Policy::EveryResult};
    Jobs textPrints_{Jobs::Policy::EveryResult};
};

namespace function_test {

using Json = nlohmann::ordered_json;

inline constexpr int kLanguageQueryTries = 3;

// The labels as command text: ZPL (the Russian form for "ru-ru", else the GBK one), CPCL, ESC.
QString zplForm(const QString& text, const QString& language);
QString cpclForm(const QString& text);
QString escForm(const QString& text);

// One printer's share of a command press.
struct CommandTask {
    qint64 id = 0;
    QString command;
};
// One printer's share of a text print.
struct TextPrintTask {
    qint64 id = 0;
    QString text;
    QString language;
};

// One printer's command press: {0} when the service took the command, else no code.
QCoro::Task<SinglePrinterTaskResult> sendAsyncTask(CommandTask params);
// One printer's text print: no rows when the form of its language was written; else one
// "textPrintTest" row saying why.
QCoro::Task<SinglePrinterTaskCommonResult<InfoItem>> singleTestTextPrintTask(TextPrintTask params);
// The forms written to the printer; the outcome is the write's own (text_print::writeForm).
QCoro::Task<Json> testTextPrintByZPL(QString handle, QString text, QString language);
QCoro::Task<Json> testTextPrintByCPCL(QString handle, QString text);
QCoro::Task<Json> testTextPrintByESC(QString handle, QString text);

} // namespace function_test

} // namespace molv
