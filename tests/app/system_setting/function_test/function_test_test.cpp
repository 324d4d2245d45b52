// The function test page against the device-service simulator and the sample ML-420T
// configuration: the function buttons and their commands, the text print in each printer's command
// language with its labels byte for byte, the per-printer rows of the result dialog, and the page.
#include "tests/app/request/sim_link_fixture.h"
#include "tests/app/system_setting/console_fixture.h"
#include "tests/app/widgets/layout_check.h"
#include "tests/support/report_log.h"
#include "tests/support/wait.h"

#include "app/const/error_text.h"
#include "app/request/promise.h"
#include "app/system_setting/function_test/function_test.h"
#include "app/system_setting/function_test/function_test_state.h"
#include "app/tool/codec/custom_instruction.h"
#include "app/widgets/controls/info_list.h"
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/controls/select_widget.h"
#include "app/widgets/dialog/alert_dialog.h"
#include "platform/os/gbk.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

namespace molv {
namespace {

using Json = nlohmann::ordered_json;

using test::gbkBytes;
using test::utf8Bytes;

// Tests the function test from its text forms up to the finished page. The first two suites need
// no device: they compare the generated printer text and the reading of the configuration. The
// fixture then opens printers A and B, and its helpers run a text print or a button press to the
// end, leaving the reported messages in notices. What was really sent is read from the requests
// the simulator recorded, so a test that runs several cases clears them in between. The last tests
// build the page itself and save pictures of it.
TEST(FunctionTestForms, LabelsLineByLine) {
    const QString abc = QStringLiteral("a\nb\nc");
    // The first line stands at y 40 and the following ones 40 lower, which gives 40, 80 and 120
    // for a, b and c.
    EXPECT_EQ(function_test::cpclForm(abc),
              QStringLiteral("! 0 200 200 500 1\r\nTEXT 5 0 78 40 a\r\nTEXT 5 0 78 80 b\r\nTEXT 5 0 78 120 c\r\n"
                             "FORM\r\nPRINT\r\n"));
    // Lines are 54 apart from y 15: 15, 69, 123. With an empty language the character set command
    // ^CI14 is repeated in front of the text on each line.
    EXPECT_EQ(function_test::zplForm(abc, QString()),
              QStringLiteral("^XA\r\n^LL262\r\n^LH0,0\r\n^FO80,15^CI14^A@N,24,24,E:SIMSUN.TTF^FDa^FS\r\n"
                             "^FO80,69^CI14^A@N,24,24,E:SIMSUN.TTF^FDb^FS\r\n"
                             "^FO80,123^CI14^A@N,24,24,E:SIMSUN.TTF^FDc^FS\r\n^XZ\r\n"));
    // For ru-ru the form has one ^CI28 at the top, another font and x 0, but keeps the step of 54.
    // The text ends in a line break, so it has two lines, and the empty one still gets its field
    // at y 69.
    EXPECT_EQ(function_test::zplForm(QStringLiteral("Да\n"), QStringLiteral("ru-ru")),
              QStringLiteral("^XA\r\n^CI28\r\n^LL500\r\n^FO0,10\r\n^FO0,15\r\n^A@N,30,30,E:tt0003m_^FDДа^FS\r\n"
                             "^FO0,69\r\n^A@N,30,30,E:tt0003m_^FD^FS\r\n^XZ\r\n"));
    // A trailing line break is an empty last line; the ESC form keeps line breaks as they are.
    EXPECT_TRUE(function_test::cpclForm(QStringLiteral("a\n")).contains(QStringLiteral("TEXT 5 0 78 80 \r\n")));
    // The inner \n stays a bare line feed; one \r\n is added at the end.
    EXPECT_EQ(function_test::escForm(QStringLiteral("a\nb")), QStringLiteral("a\nb\r\n"));
}

TEST(FunctionTestConfig, EnabledEntriesTheirLabelsAndCommands) {
    // The entries cover the ways a configuration can differ: a flag that is off, a flag given as a
    // string, a missing FunctionType and an empty command.
    const Json config = Json::parse(R"({
      "FunctionList": [
        {"IsEnable": true, "FunctionName": "Self test", "FunctionType": 1, "Do_Command": "print_selftest",
         "LanguageList": [{"LanguageType": 2, "LanguageText": "自检"}, {"LanguageType": 5, "LanguageText": ""}]},
        {"IsEnable": false, "FunctionName": "Hidden", "FunctionType": 2, "Custom_Command": "1b 40"},
        {"IsEnable": "true", "FunctionName": "Not a flag"},
        {"IsEnable": true, "FunctionName": "Reset", "Custom_Command": "1b 40"},
        {"IsEnable": true, "FunctionName": "Nothing", "FunctionType": 1, "Do_Command": ""}
      ],
      "PrintTestText": {"IsEnable": true}})");
    FunctionTestState state(config, nullptr);
    QStringList names;
    for (const Json& entry : state.enabledFunctions()) names << QString::fromStdString(entry["FunctionName"]);
    // The configured order is kept. The string "true" does not count as enabled, while an entry
    // with an empty command is still listed; the command is looked at when the button is pressed.
    EXPECT_EQ(names, (QStringList{"Self test", "Reset", "Nothing"}));
    const Json& selfTest = config["FunctionList"][0];
    // The zh_CN label comes from the type 2 text. The other two locales find no text to use, since
    // the rest of the list is one empty text, and fall back to FunctionName.
    EXPECT_EQ(FunctionTestState::functionLabel(selfTest, QStringLiteral("zh_CN")), QStringLiteral("自检"));
    EXPECT_EQ(FunctionTestState::functionLabel(selfTest, QStringLiteral("ru_RU")), QStringLiteral("Self test"));
    EXPECT_EQ(FunctionTestState::functionLabel(selfTest, QStringLiteral("en_US")), QStringLiteral("Self test"));
    // With FunctionType 1 the Do_Command name is translated into the command to send. Reset has no
    // FunctionType, and its Custom_Command is taken as written.
    EXPECT_EQ(FunctionTestState::commandOf(selfTest), custom_instruction::doCommand(QStringLiteral("print_selftest")));
    EXPECT_EQ(FunctionTestState::commandOf(config["FunctionList"][3]), QStringLiteral("1b 40"));
    EXPECT_EQ(FunctionTestState::commandOf(config["FunctionList"][4]), QString());
    EXPECT_TRUE(state.showsTextPrintTest());
    EXPECT_FALSE(
        FunctionTestState(Json::parse(R"({"PrintTestText": {"IsEnable": false}})"), nullptr).showsTextPrintTest());
    // A null configuration gives no buttons instead of throwing on the missing FunctionList.
    EXPECT_TRUE(FunctionTestState(Json(), nullptr).enabledFunctions().isEmpty());
}

class FunctionTestTest : public test::ConsoleTest {
protected:
    // Brings both printers to the state a user would have after opening and selecting them: the
    // printerid from the reply is kept for the row, A and B are selected, and their configuration
    // is fetched. Both start with language 0x00, so a test changes just the printer it is about.
    void SetUp() override {
        ConsoleTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so this one has to stop by
        // itself before it uses a store that was not set up.
        if (IsSkipped()) return;
        load();
        for (const char* id : {"A", "B"}) {
            const auto reply = test::await(promise::printerOpen(reconnect::deviceRecordJson(*storedRow(id))));
            device_state::opened(rows[id], QString::fromStdString(reply.value("printerid", std::string())), QString());
        }
        select({"A", "B"});
        system_config::getBatchPrinterConfig(HttpApi::batchIdsList(), HttpApi::printerAllList());
        language("A", 0x00);
        language("B", 0x00);
        // Forgets the opens and the configuration requests made above; the tests count what they
        // cause themselves.
        sim.clearRequests();
    }
    void select(std::initializer_list<const char*> names) { device_state::selectOnly(ids(names)); }
    // Sets what the printer answers to the language query. In these tests 0x00 leads to the ZPL
    // form, 0x01 to CPCL and 0x02 to the plain ESC form; 0x05 and nullopt lead to no form.
    void language(const char* id, std::optional<uint8_t> byte) {
        sim.updatePrinter(id, [&](sim::Printer& p) { p.commandLanguage = byte; });
    }
    // Keeps the recorded order and returns copies, so the result stays valid after clearRequests.
    std::vector<sim::RecordedRequest> requestsTo(const char* funcname, const char* printer) const {
        std::vector<sim::RecordedRequest> out;
        for (const auto& r : sim.requests(funcname))
            if (r.printer == printer) out.push_back(r);
        return out;
    }
    // Runs a text print; the groups of the result dialog, if it was to show. `notices` holds what
    // the state reported.
    QList<InfoGroupItem> print(FunctionTestState& state) {
        QList<InfoGroupItem> shown;
        QObject::connect(&state, &FunctionTestState::resultsReady, [&](const QList<InfoGroupItem>& g) { shown = g; });
        // The log has to exist before the print starts, or early reports would be missed. Once the
        // print is over, busy must be false again, whether it succeeded or failed.
        const test::ReportLog log(state.reports());
        test::await(state.testTextPrint());
        EXPECT_FALSE(log.busy);
        notices = log.notices;
        return shown;
    }
    // The state's command press; its per-printer results, `notices` what it reported.
    QList<SinglePrinterTaskResult> press(FunctionTestState& state, const Json& entry) {
        const test::ReportLog log(state.reports());
        test::await(state.doCommand(entry));
        EXPECT_FALSE(log.busy);
        notices = log.notices;
        return state.commandResults();
    }

    // Replaced by each print or press, so it describes the latest run alone.
    QStringList notices;
};

TEST_P(FunctionTestTest, EachPrinterGetsTheFormOfItsLanguage) {
    // A keeps 0x00, so one print has to produce two different forms.
    language("B", 0x01);
    FunctionTestState state;
    state.setTestText(QStringLiteral("a\nb\nc"));
    // The console log goes to stdout, and the capture has to surround the whole print to see the
    // lines written while sending.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(print(state).isEmpty());
    const QString console = QString::fromStdString(testing::internal::GetCapturedStdout());
    EXPECT_EQ(notices, QStringList{molv::tr(QStringLiteral("writeSuccess"))});
    // The ZPL form's lines and the CPCL form's command, masked: they are the printer's data.
    for (const char* line : {"data-><hidden>", "textList-><hidden>", "command-><hidden>"})
        EXPECT_TRUE(console.contains(QLatin1String(line))) << line << "\n" << console.toStdString();
    // The masks alone would not prove that the text stays out of the log; another line could still
    // carry it.
    EXPECT_FALSE(console.contains(QStringLiteral("a\nb"))) << console.toStdString();
    for (const char* id : {"A", "B"}) {
        // The language is asked once per printer before its form is chosen. The size is asserted
        // first because the checks below index into the list.
        const auto queries = requestsTo("WriteAndReadDataExist", id);
        ASSERT_EQ(queries.size(), 1u) << id;
        EXPECT_EQ(queries[0].params["trytime"], 3);
        EXPECT_EQ(queries[0].params["data"], custom_instruction::getKey(312, 1, 1).toStdString());
    }
    ASSERT_EQ(requestsTo("WriteData", "A").size(), 1u);
    // Compares encoded bytes, not strings: the form with an empty language goes out in GBK.
    EXPECT_EQ(requestsTo("WriteData", "A")[0].units, gbkBytes(function_test::zplForm("a\nb\nc", QString())));
    ASSERT_EQ(requestsTo("WriteData", "B").size(), 1u);
    EXPECT_EQ(requestsTo("WriteData", "B")[0].units, gbkBytes(function_test::cpclForm("a\nb\nc")));
}

TEST_P(FunctionTestTest, TheRussianFormGoesOutInUtf8AlsoWithTheBoxCleared) {
    language("B", 0x02);
    FunctionTestState state;
    state.setTestText(QStringLiteral("Привет\n中"));
    state.setChooseLanguage(true);
    state.setChosenLanguage(QStringLiteral("ru-ru"));
    // Clearing the box leaves the chosen language in place, and the print still uses it. The order
    // of these three calls is what the test is about.
    state.setChooseLanguage(false);
    EXPECT_TRUE(print(state).isEmpty());
    const QString zpl = function_test::zplForm(QStringLiteral("Привет\n中"), QStringLiteral("ru-ru"));
    // Guards the comparison below: if zplForm lost its Russian branch, both sides would change
    // together and still agree.
    ASSERT_TRUE(zpl.startsWith(QStringLiteral("^XA\r\n^CI28\r\n")));
    ASSERT_EQ(requestsTo("WriteData", "A").size(), 1u);
    // ^CI28 tells the printer to read UTF-8, so the bytes have to be UTF-8 as well; GBK bytes
    // under this header would print as wrong characters.
    EXPECT_EQ(requestsTo("WriteData", "A")[0].units, utf8Bytes(zpl));
    // The plain form ignores the language: the text in GBK as typed.
    ASSERT_EQ(requestsTo("WriteData", "B").size(), 1u);
    EXPECT_EQ(requestsTo("WriteData", "B")[0].units, gbkBytes(QStringLiteral("Привет\n中\r\n")));
}

TEST_P(FunctionTestTest, APrinterWithoutAPrintedFormGetsItsRowUnderItsName) {
    struct Case {
        const char* name;
        // Run after the reset at the top of the loop, and changes the behaviour of B alone.
        std::function<void()> arrange;
        QString message; // the row of printer B
    };
    const std::vector<Case> cases{
        {"answer 05", [this] { language("B", 0x05); }, molv::tr(QStringLiteral("unknownInstructionType"))},
        {"no language", [this] { language("B", std::nullopt); }, molv::tr(QStringLiteral("unknownInstructionType"))},
        {"query unanswered",
         [this] {
             // The language query itself fails here, which is told apart from an answer that names
             // no known language: noLanguageAnswer instead of unknownInstructionType.
             sim.addFault(sim::Fault{sim::Fault::Kind::HttpStatus, "WriteAndReadDataExist", "B"});
         },
         molv::tr(QStringLiteral("noLanguageAnswer"))},
        {"write refused",
         [this] {
             // The service answers with code -30, so the row shows the text for that code. The
             // next case gets no usable answer and can say no more than writeFailed.
             sim.addFault(sim::Fault{sim::Fault::Kind::Code, "WriteData", "B", -1, 0, 500, -30, "refused"});
         },
         error_text::errorCode(-30)},
        {"write unanswered",
         [this] {
             sim.addFault(sim::Fault{sim::Fault::Kind::HttpStatus, "WriteData", "B"});
         },
         molv::tr(QStringLiteral("writeFailed"))},
    };
    for (const Case& c : cases) {
        // The cases share one simulator. Without this reset and the clearing of the faults, B
        // would carry the trouble of the previous case into the next one.
        language("B", 0x00);
        sim.clearFaults();
        c.arrange();
        sim.clearRequests();
        FunctionTestState state;
        state.setTestText(QStringLiteral("abc"));
        const QList<InfoGroupItem> groups = print(state);
        // One group, named after the stored printer, with one row. A printed and therefore has no
        // group.
        const QList<InfoGroupItem> expected{
            {storedRow("B")->name, {InfoItem{molv::tr(QStringLiteral("textPrintTest")), c.message}}}};
        EXPECT_EQ(groups, expected) << c.name;
        // The dialog already tells the result, and a success message beside it would contradict
        // the row of B.
        EXPECT_TRUE(notices.isEmpty()) << c.name << ": " << notices.join(u',').toStdString();
        // Printer A prints whatever B does.
        EXPECT_EQ(requestsTo("WriteData", "A").size(), 1u) << c.name;
    }
}

TEST_P(FunctionTestTest, AnEmptyTextOrNoPrinterSendsNothing) {
    FunctionTestState state;
    // The text is still empty here. That is reported before the printers are contacted, so not
    // even a language query goes out.
    print(state);
    EXPECT_EQ(notices, QStringList{molv::tr(QStringLiteral("loadFileChar"))});
    EXPECT_TRUE(sim.requests().empty());
    // The state was built while A and B were selected. That nothing is sent afterwards shows that
    // the selection is read when printing, not when the state is built.
    select({});
    state.setTestText(QStringLiteral("x"));
    EXPECT_TRUE(print(state).isEmpty());
    EXPECT_TRUE(sim.requests("WriteAndReadDataExist").empty());
    EXPECT_TRUE(notices.isEmpty());
}

TEST_P(FunctionTestTest, AButtonSendsItsCommandToEverySelectedPrinter) {
    FunctionTestState state;
    const Json feed{{"FunctionType", 2}, {"Custom_Command", "1b 40"}};
    QList<SinglePrinterTaskResult> results = press(state, feed);
    ASSERT_EQ(results.size(), 2);
    // One code per printer because the press makes one write to it, and 0 means it was taken.
    for (const auto& r : results) EXPECT_EQ(r.codes, QList<int>{0});
    EXPECT_EQ(notices, QStringList{molv::tr(QStringLiteral("writeSuccess"))});
    for (const char* id : {"A", "B"}) {
        const auto writes = requestsTo("WriteData", id);
        ASSERT_EQ(writes.size(), 1u) << id;
        EXPECT_EQ(writes[0].params["data"], "1b 40");
        // num counts the bytes of the command, not its characters: "1b 40" is five characters but
        // two bytes.
        EXPECT_EQ(writes[0].params["num"], 2);
    }
    sim.clearRequests();
    sim.addFault(sim::Fault{sim::Fault::Kind::Code, "WriteData", "B", -1, 0, 500, -30, "refused"});
    // Leaves the faulty printer alone in the selection, so no success of A can mix into the
    // results or the messages.
    select({"B"});
    results = press(state, state.enabledFunctions().front());
    ASSERT_EQ(results.size(), 1);
    // A refused write leaves no code behind, not even the -30 of the fault, so an empty list is
    // the sign of failure here.
    EXPECT_TRUE(results[0].codes.isEmpty());
    // The printer that did not take it is named; no success is claimed.
    EXPECT_EQ(notices, QStringList{QStringLiteral("Printer B: ") + molv::tr(QStringLiteral("writeFailed"))});
    ASSERT_EQ(requestsTo("WriteData", "B").size(), 1u);
    EXPECT_EQ(requestsTo("WriteData", "B")[0].params["data"],
              custom_instruction::doCommand(QStringLiteral("print_selftest")).toStdString());
    // An entry without its command sends nothing, not even the re-open.
    sim.clearRequests();
    // FunctionType 1 looks at Do_Command alone. The filled Custom_Command must not step in when
    // that is empty.
    press(state, Json{{"FunctionType", 1}, {"Do_Command", ""}, {"Custom_Command", "1b 40"}});
    EXPECT_TRUE(sim.requests().empty());
    EXPECT_TRUE(notices.isEmpty());
}

// A service that takes the request in and closes the connection before any reply byte, again and
// again: each printer receives the self-test page, and its opens, no more often than the console
// counts its sends (a printer would print every page that arrives).
TEST_P(FunctionTestTest, APrinterReceivesNoMoreSendsThanAreCountedWhenTheServiceDropsThem) {
    struct Case {
        const char* name;
        sim::Fault fault; // on printer A
        // Opens are counted apart from writes, because a press re-opens the printer before it
        // sends and both kinds of request can be repeated.
        size_t opensToA;
        size_t writesToA;
        QStringList notices;
    };
    const std::vector<Case> cases{
        {"the page dropped three times",
         {.kind = sim::Fault::Kind::Drop, .funcname = "WriteData", .printer = "A", .count = 3},
         1,
         3,
         {QStringLiteral("Printer A: ") + molv::tr(QStringLiteral("writeFailed"))}},
        // Three open attempts of at most three sends each.
        {"every open dropped",
         {.kind = sim::Fault::Kind::Drop, .funcname = "PrinterOpen", .printer = "A"},
         9,
         0,
         {molv::tr(QStringLiteral("writeSuccess"))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select({"A", "B"});
        sim.clearFaults();
        sim.clearRequests();
        // The fault names A, so B runs undisturbed in the same press and shows what a normal send
        // costs: one open and one write.
        sim.addFault(c.fault);
        FunctionTestState state;
        press(state, state.enabledFunctions().front());
        EXPECT_EQ(requestsTo("PrinterOpen", "A").size(), c.opensToA);
        EXPECT_EQ(requestsTo("WriteData", "A").size(), c.writesToA);
        // Shows that the counted writes are those the fault cut off, not some that got a reply.
        for (const sim::RecordedRequest& r : requestsTo("WriteData", "A")) EXPECT_TRUE(r.dropped);
        EXPECT_EQ(requestsTo("PrinterOpen", "B").size(), 1u);
        EXPECT_EQ(requestsTo("WriteData", "B").size(), 1u);
        EXPECT_EQ(notices, c.notices);
    }
}

TEST_P(FunctionTestTest, AConfiguredNameThatWouldEndItsQuoteIsNotSent) {
    FunctionTestState state;
    sim.clearRequests();
    // The quote in the value would close the quoted name in the command, and the two character
    // references stand for a carriage return and a line feed, which would start a new command
    // line.
    const Json entry{{"FunctionType", 1}, {"FunctionName", "Feed"}, {"Do_Command", "feed\"&#013;&#010;"}};
    const QList<SinglePrinterTaskResult> results = press(state, entry);
    // The value is refused before any printer is involved: there is no result for A or B and no
    // re-open. The message therefore names the button and not a printer.
    EXPECT_TRUE(results.isEmpty());
    EXPECT_TRUE(sim.requests().empty());
    EXPECT_EQ(notices, QStringList{QStringLiteral("Feed: ") + molv::tr(QStringLiteral("commandValueRefused"))});
}

TEST_P(FunctionTestTest, ThePageShowsTheEnabledButtonsAndTheLanguageChoice) {
    // The locale is set before the page is built, because the button labels are picked for it.
    Translator::instance().setLocale("zh_CN");
    FunctionTest page;
    page.resize(900, 600);
    page.show();
    QStringList labels;
    for (InsButton* b : page.functionButtons()) labels << b->text();
    EXPECT_EQ(labels, (QStringList{"打印自检页", "标签校准", "走一张纸"}));
    for (InsButton* b : page.functionButtons()) EXPECT_EQ(b->size(), QSize(150, 45));
    // A label that needs more than 150 widens its button and is shown whole.
    Translator::instance().setLocale("ru_RU");
    FunctionTest russian;
    russian.resize(900, 600);
    russian.show();
    // Lets the pending layout work run, so that the width read below is the final one.
    QCoreApplication::processEvents();
    ASSERT_FALSE(russian.functionButtons().isEmpty());
    InsButton* first = russian.functionButtons().first();
    EXPECT_EQ(first->text(), QStringLiteral("Печать страницы самотеста"));
    // Just the width gives way to the longer text; the height stays at 45.
    EXPECT_GT(first->width(), 150);
    EXPECT_EQ(first->height(), 45);
    EXPECT_THAT(test::layoutProblems(&russian), testing::IsEmpty());
    ASSERT_NE(page.languageSelect(), nullptr);
    // Disabled until the box is ticked: the list does not open.
    page.languageSelect()->openList();
    EXPECT_EQ(page.languageSelect()->popup(), nullptr);
    page.languageBox()->click();
    EXPECT_TRUE(page.state()->chooseLanguage());
    page.languageSelect()->openList();
    // Choices count from 0, so 2 is the third entry, ru-ru.
    page.languageSelect()->choose(2);
    EXPECT_EQ(page.state()->chosenLanguage(), "ru-ru");
    page.languageBox()->click();
    EXPECT_FALSE(page.state()->chooseLanguage());
    // Unticking keeps the choice on display, as it keeps it in the state. The name is still the
    // Chinese one although the locale is ru_RU by now, since this page was built under zh_CN.
    EXPECT_EQ(page.languageSelect()->shownText(), QStringLiteral("俄语"));
    page.textField()->setPlainText(QString(600, u'x'));
    // The field cuts 600 typed characters to the limit, and both the state and the counter see the
    // shortened text of 500.
    EXPECT_EQ(page.state()->testText().size(), FunctionTest::kMaxTestTextLength);
    EXPECT_EQ(page.counter()->text(), QStringLiteral("500/500"));
    // A model whose configuration enables neither panel shows an empty page.
    FunctionTest empty(Json::parse(R"({"FunctionList": [{"IsEnable": false}], "PrintTestText": {"IsEnable": false}})"),
                       nullptr);
    EXPECT_TRUE(empty.functionButtons().isEmpty());
    // A panel that is not enabled is not built at all, so code using textField has to expect null.
    EXPECT_EQ(empty.textField(), nullptr);
}

TEST_P(FunctionTestTest, Screenshots) {
    const QString out = QStringLiteral(MOLV_SCREENSHOT_DIR);
    QDir().mkpath(out);
    // With an unknown language B cannot print, which brings up the result dialog; a print that
    // succeeds on both printers would show none.
    language("B", 0x05);
    for (const QString& locale : {QStringLiteral("en_US"), QStringLiteral("zh_CN"), QStringLiteral("ru_RU")}) {
        Translator::instance().setLocale(locale);
        auto* page = new FunctionTest;
        // Takes the page of the previous locale off the navigator, so the layout check and the
        // picture see the new one alone.
        nav.replaceStack({});
        nav.push(page, false);
        nav.show();
        page->textField()->setPlainText(QStringLiteral("Label 1\n标签 2"));
        page->languageBox()->click();
        page->languageSelect()->openList();
        page->languageSelect()->choose(0);
        QCoreApplication::processEvents();
        EXPECT_THAT(test::layoutProblems(&nav), testing::IsEmpty()) << locale.toStdString();
        EXPECT_TRUE(nav.grab().save(QStringLiteral("%1/function_test_%2.png").arg(out, locale)));
        test::await(page->state()->testTextPrint());
        // The dialog may open a little after the print has finished, so its arrival is waited for.
        MOLV_WAIT_EQ(nav.dialogCount(), 1);
        auto* dialog = qobject_cast<AlertToast*>(nav.topDialog());
        ASSERT_NE(dialog, nullptr);
        const QList<InfoGroup*> content = dialog->findChildren<InfoGroup*>();
        // A prints and is left out, which leaves one group for B with a single row.
        ASSERT_EQ(content.size(), 1);
        ASSERT_EQ(content[0]->names().size(), 1);
        // Plain text keeps a name that happens to contain markup from being rendered as rich text.
        EXPECT_EQ(content[0]->names()[0]->textFormat(), Qt::PlainText);
        QCoreApplication::processEvents();
        EXPECT_THAT(test::layoutProblems(&nav), testing::IsEmpty()) << locale.toStdString();
        EXPECT_TRUE(nav.grab().save(QStringLiteral("%1/function_test_result_%2.png").arg(out, locale)));
        // Closed before the next locale, where the wait for exactly one dialog would otherwise
        // meet this one.
        dialog->closeButton()->click();
        QCoreApplication::processEvents();
    }
}

// The TEST_P cases above run through this line, once with the sqlite store; another provider added
// to the values would run them all again.
INSTANTIATE_TEST_SUITE_P(Store, FunctionTestTest, testing::Values(PrismaProvider::sqlite), test::providerName);

} // namespace
} // namespace molv
