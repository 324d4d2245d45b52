// The tools page's text print test: its labels byte for byte, the checks of the press, the
// command-language query and the one write, against the device-service simulator.
#include "app/system_setting/tools/text_print.h"

#include "app/const/error_text.h"
#include "app/system_setting/tools/tools_state.h"
#include "app/tool/codec/custom_instruction.h"
#include "platform/core/translator.h"
#include "platform/os/gbk.h"
#include "tests/app/request/fake_device_service.h"
#include "tests/app/request/sim_link_fixture.h"
#include "tests/support/report_log.h"

namespace molv {
namespace {

using text_print::TextPrintInput;
using Json = nlohmann::ordered_json;

// The model is recognised by FunctionType alone. The isAskingModel cases below show that IsEnable
// neither helps nor is needed, so it stands here only as a page section would carry it.
const Json kAsking = Json::parse(R"({"PrintTestText": {"IsEnable": true, "FunctionType": "WQ-K810ZEN"}})");

using test::gbkBytes;

// These expectations pin the exact bytes of the label forms. The simulator tests further down
// build some of their expected writes with the same functions, so a wrong form would show here and
// not there.
TEST(TextPrintForms, AskingModelFormsLineByLine) {
    // Each line of the text becomes a field of its own, and the vertical position grows by 54 a
    // line: A stands at 10, B at 64. The head and the closing ^XZ appear once.
    EXPECT_EQ(text_print::testTextPrintByZPL(QStringLiteral("simsun.ttf"), QStringLiteral("A\nB")),
              QStringLiteral("^XA\r\n^LL208^FO0,10^A@N,50,50,E:simsun.ttf^FDA^FS\r\n"
                             "^FO0,64^A@N,50,50,E:simsun.ttf^FDB^FS\r\n^XZ\r\n"));
    // Text lines start at 8 and step by 30, so two lines stand at 8 and 38, and the four of the
    // next case at 8, 38, 68 and 98.
    EXPECT_EQ(text_print::testTextPrintByCPCL(QStringLiteral("A\nB")),
              QStringLiteral("! 0 200 200 60 1\r\nT 9 0 78 8 A\r\nT 9 0 78 38 B\r\nFORM\r\nPRINT\r\n"));
    // The header does not grow with the lines; a trailing line feed leaves an empty last line.
    EXPECT_EQ(text_print::testTextPrintByCPCL(QStringLiteral("A\nB\nC\n")),
              QStringLiteral("! 0 200 200 60 1\r\nT 9 0 78 8 A\r\nT 9 0 78 38 B\r\nT 9 0 78 68 C\r\n"
                             "T 9 0 78 98 \r\nFORM\r\nPRINT\r\n"));
    // The inner line feed stays a bare LF; just one CR LF is added, at the end.
    EXPECT_EQ(text_print::plainTextForm(QStringLiteral("a\nb")), QStringLiteral("a\nb\r\n"));
}

// Unlike the form built line by line, this one puts the whole text, line feed included, into a
// single ^FD field. The character set decides only the ^CI command: 14 for gbk, 28 for uft-8.
TEST(TextPrintForms, OtherModelsGetOneFixedLabelWithTheCharacterSet) {
    EXPECT_EQ(text_print::fixedZplForm(QStringLiteral("F.TTF"), QStringLiteral("中\n文"), QStringLiteral("gbk")),
              QStringLiteral("^XA\r\n^CI14\r\n^A@N,50,50,E:F.TTF\r\n^FO100,100\r\n^FD中\n文^FS\r\n^XZ\r\n"));
    EXPECT_TRUE(text_print::fixedZplForm(QStringLiteral("F.TTF"), QStringLiteral("x"), QStringLiteral("uft-8"))
                    .startsWith(QStringLiteral("^XA\r\n^CI28\r\n")));
    // FunctionType must equal the full name, so the shorter WQ-K810 does not count. A section that
    // is a string, a missing section and a null document must all give false without throwing.
    const std::vector<std::pair<const char*, bool>> configs{
        {R"({"PrintTestText": {"FunctionType": "WQ-K810ZEN"}})", true},
        {R"({"PrintTestText": {"FunctionType": "WQ-K810"}})", false},
        {R"({"PrintTestText": {"IsEnable": true}})", false},
        {R"({"PrintTestText": "WQ-K810ZEN"})", false},
        {R"({})", false},
        {R"(null)", false},
    };
    for (const auto& [config, asking] : configs)
        EXPECT_EQ(text_print::isAskingModel(Json::parse(config)), asking) << config;
}

// Drives ToolsState against the simulator. A test adds its printers, starts the simulator,
// connects, and then calls print() once per case; the answers are read from the log and from the
// requests the simulator recorded.
class TextPrintTest : public test::SimLinkTest {
protected:
    // A label printer that names `language` when asked (none: it has no answer).
    void addPrinter(const std::string& id, int port, std::optional<uint8_t> language) {
        sim::Printer p = netPrinter(id, port);
        p.commandLanguage = language;
        sim.addPrinter(p);
    }
    // The press of the tools page's "send", through its state; what it reported is in `log`.
    void print(TextPrintInput input) {
        // Both records are emptied first, so that the counts checked after a press belong to that
        // press alone, even inside a loop. The toasts are not emptied here; a test that needs that
        // does it itself.
        sim.clearRequests();
        log.notices.clear();
        log.kinds.clear();
        log.busyLabels.clear();
        // The wait lasts until the coroutine has ended, so a busy mark still set afterwards means
        // that some path did not take it back.
        test::await(state.testTextPrint(std::move(input)));
        EXPECT_FALSE(log.busy);
    }
    std::vector<sim::RecordedRequest> writes() const { return sim.requests("WriteData"); }

    ToolsState state;
    // Must stay declared after state: members are initialised in the order of declaration, and the
    // log takes the reports of a state that already exists.
    test::ReportLog log{state.reports()};
};

// The name is fixed, so this helper suits tests whose connected printer is netItem(1, ...), as in
// both tests that use it.
QString failure(const char* key) {
    return QStringLiteral("Printer 1: ") + molv::tr(QLatin1String(key));
}

// The answer to the query selects the form: 0 gives ZPL, 1 gives CPCL, 2 gives plain text. Another
// number or no answer ends in a failure notice, and nothing may reach the printer.
TEST_F(TextPrintTest, TheAskingModelPrintsInTheLanguageThePrinterNames) {
    struct Case {
        std::optional<uint8_t> language;
        QString text;
        QString charset;
        std::optional<sim::Units> received; // none: nothing is written
        QString notice;
    };
    const QString written = molv::tr(QStringLiteral("writeSuccess"));
    const QString zpl = text_print::testTextPrintByZPL(QStringLiteral("simsun.ttf"), QStringLiteral("A\nB"));
    // For plain text the character set changes only the encoding. The same 中 goes out as d6 d0
    // under gbk and as e4 b8 ad under uft-8, each followed by the closing 0d 0a.
    const std::vector<Case> cases{
        {0x00, QStringLiteral("A\nB"), QStringLiteral("gbk"), gbkBytes(zpl), written},
        {0x01, QStringLiteral("A\nB"), QStringLiteral("gbk"),
         gbkBytes(QStringLiteral("! 0 200 200 60 1\r\nT 9 0 78 8 A\r\nT 9 0 78 38 B\r\nFORM\r\nPRINT\r\n")), written},
        {0x02, QStringLiteral("abc"), QStringLiteral("gbk"), sim::Units{0x61, 0x62, 0x63, 0x0d, 0x0a}, written},
        {0x02, QStringLiteral("中"), QStringLiteral("gbk"), sim::Units{0xd6, 0xd0, 0x0d, 0x0a}, written},
        {0x02, QStringLiteral("中"), QStringLiteral("uft-8"), sim::Units{0xe4, 0xb8, 0xad, 0x0d, 0x0a}, written},
        {0x05, QStringLiteral("abc"), QStringLiteral("gbk"), std::nullopt, failure("unknownInstructionType")},
        {std::nullopt, QStringLiteral("abc"), QStringLiteral("gbk"), std::nullopt, failure("unknownInstructionType")},
    };
    // getkey of key 312, key type 1, length 1: level 01, the key low byte first, one byte.
    const QString getKey = custom_instruction::getKey(312, 1, 1);
    // 312 is 0x0138, hence 38 01 in the command, and the last 01 is the length. The helper is
    // checked against written-out bytes first, because its result then serves as the expected
    // query data.
    ASSERT_TRUE(getKey.endsWith(QStringLiteral("0d 0a 01 38 01 01"))) << getKey.toStdString();
    const Json kLanguageQuery{{"data", getKey.toStdString()},
                              {"trytime", 10},
                              {"clearbuffer", 1},
                              {"waitbeforereading", 100},
                              {"customwaittime", 100}};
    // The port has to be the one given to netItem below, since that is how the connection finds
    // this printer.
    addPrinter("a", 9101, 0);
    startSim();
    connect(netItem(1, 9101));
    for (const Case& c : cases) {
        const std::string label = c.text.toStdString() + " / " + std::to_string(c.language.value_or(0xff));
        // The language changes while the connection stays open. Together with the single query
        // expected per press, this shows that the language is asked anew each time and not
        // remembered from the connect.
        sim.updatePrinter("a", [&](sim::Printer& p) { p.commandLanguage = c.language; });
        print(TextPrintInput{QStringLiteral("simsun.ttf"), c.text, c.charset, kAsking});
        EXPECT_EQ(log.notices, QStringList{c.notice}) << label;
        EXPECT_EQ(log.busyLabels, QStringList{molv::tr(QStringLiteral("writing"))}) << label;
        // One query is expected in the unanswered case too: the press itself does not send the
        // question again.
        const auto queries = sim.requests("WriteAndReadDataExist");
        ASSERT_EQ(queries.size(), 1u) << label;
        EXPECT_EQ(queries[0].params, kLanguageQuery) << label;
        // Without a write there is no first element to look at, so the case ends here.
        if (!c.received) {
            EXPECT_TRUE(writes().empty()) << label;
            continue;
        }
        ASSERT_EQ(writes().size(), 1u) << label;
        EXPECT_EQ(writes()[0].units, *c.received) << label;
        EXPECT_TRUE(writes()[0].numMatches) << label;
    }
    // Checked once for all cases, as print() leaves the toasts alone: results are told through the
    // reports and not also as a toast.
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join(u',').toStdString();
}

// This configuration has no PrintTestText section. The printer could name a language, yet no query
// may be sent, and the fixed label is written at once.
TEST_F(TextPrintTest, OtherModelsAreNotAskedAndGetTheFixedLabel) {
    addPrinter("a", 9101, 0);
    startSim();
    connect(netItem(1, 9101));
    const QString text = QStringLiteral("测试");
    const QString gbkForm = text_print::fixedZplForm(QStringLiteral("F.TTF"), text, QStringLiteral("gbk"));
    const QString utf8Form = text_print::fixedZplForm(QStringLiteral("F.TTF"), text, QStringLiteral("uft-8"));
    // The expected bytes come from the form function itself, so the loop tests the encoding of the
    // write. The two checks after it make sure that the forms also carry different ^CI commands.
    for (const auto& [charset, received] : {std::pair{QStringLiteral("gbk"), gbkBytes(gbkForm)},
                                            std::pair{QStringLiteral("uft-8"), test::utf8Bytes(utf8Form)}}) {
        print(TextPrintInput{QStringLiteral("F.TTF"), text, charset, Json::parse(R"({"FunctionList": []})")});
        EXPECT_EQ(requestCount("WriteAndReadDataExist"), 0);
        ASSERT_EQ(writes().size(), 1u);
        EXPECT_EQ(writes()[0].units, received) << charset.toStdString();
    }
    EXPECT_NE(gbkForm.indexOf(QStringLiteral("^CI14")), -1);
    EXPECT_NE(utf8Form.indexOf(QStringLiteral("^CI28")), -1);
}

// Each case fills in one more field than the one before. The first leaves font, text and character
// set all empty and still expects the font message alone, so the first check that fails ends the
// press.
TEST_F(TextPrintTest, TheChecksRunInOrderAndTwoPrintersDoNothing) {
    addPrinter("a", 9101, 0);
    addPrinter("b", 9102, 0);
    startSim();
    connect(netItem(1, 9101));
    const struct {
        TextPrintInput input;
        const char* toast;
    } cases[] = {
        {{QString(), QString(), QString(), kAsking}, "noFontSelect"},
        {{QStringLiteral("F"), QString(), QString(), kAsking}, "enterTextTip"},
        {{QStringLiteral("F"), QStringLiteral("x"), QString(), kAsking}, "noCharacterSelect"},
    };
    for (const auto& c : cases) {
        toasts.clear();
        print(c.input);
        EXPECT_EQ(log.notices, QStringList{molv::tr(QLatin1String(c.toast))});
        EXPECT_EQ(log.kinds, QList<Reports::Kind>{Reports::Kind::failure});
        EXPECT_TRUE(toasts.isEmpty());
        // Called without a name, requests() covers every operation, so not even the language query
        // may go out before the input has passed.
        EXPECT_TRUE(sim.requests().empty()) << c.toast;
    }
    // The second connection adds to the first. The same empty input that gave noFontSelect above
    // now gives no notice at all, so the number of printers is looked at before the fields. This
    // part must come last, as the cases above need a single printer.
    connect(netItem(2, 9102));
    toasts.clear();
    print(TextPrintInput{QString(), QString(), QString(), kAsking});
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_TRUE(log.notices.isEmpty());
    EXPECT_TRUE(sim.requests().empty());
}

// A write the printer refuses or never answers ends with a failure that names the printer, not
// as a print that worked.
TEST_F(TextPrintTest, AWriteThePrinterDoesNotTakeIsToldUnderThePrintersName) {
    addPrinter("a", 9101, 0);
    startSim();
    connect(netItem(1, 9101));
    // An empty configuration is not the asking model, so the write is the only device operation of
    // the press.
    const TextPrintInput input{QStringLiteral("F.TTF"), QStringLiteral("x"), QStringLiteral("gbk"), Json::object()};
    const struct {
        sim::Fault fault;
        // For code 704 the notice is the program's own text for that code, not the "busy" sent
        // with it. An HTTP failure brings no such code and gets the general writeFailed.
        QString notice;
    } cases[] = {
        {sim::Fault{.kind = sim::Fault::Kind::Code, .funcname = "WriteData", .code = 704, .msg = "busy"},
         QStringLiteral("Printer 1: ") + error_text::errorCode(704)},
        {sim::Fault{.kind = sim::Fault::Kind::HttpStatus, .funcname = "WriteData", .httpStatus = 500},
         failure("writeFailed")},
    };
    for (const auto& c : cases) {
        // Drops the fault of the case before, so that just one is in force.
        sim.clearFaults();
        sim.addFault(c.fault);
        print(input);
        EXPECT_EQ(log.notices, QStringList{c.notice});
        EXPECT_EQ(log.kinds, QList<Reports::Kind>{Reports::Kind::failure});
    }
    // The same input over the same connection succeeds once the fault is gone, so a failed write
    // leaves nothing behind that blocks the next.
    sim.clearFaults();
    print(input);
    EXPECT_EQ(log.notices, QStringList{molv::tr(QStringLiteral("writeSuccess"))});
    EXPECT_EQ(log.kinds, QList<Reports::Kind>{Reports::Kind::success});
}

TEST_F(TextPrintTest, TheLanguageAnswerIsComparedWithoutItsPadding) {
    test::FakeDeviceService service;
    // The queued answers are used in order: the first goes to the language query, the second to
    // the write. The blank and the line end after 01 must not keep it from being read as CPCL.
    service.queue(test::FakeDeviceService::json({{"code", 0}, {"data", "01 \r\n"}, {"msg", "success"}}));
    service.queue(test::FakeDeviceService::json({{"code", 0}, {"data", ""}, {"msg", "success"}}));
    const Json outcome = test::await(text_print::testTextPrintByK810ZEN(
        QStringLiteral("h1"),
        TextPrintInput{QStringLiteral("F"), QStringLiteral("A"), QStringLiteral("gbk"), kAsking}));
    EXPECT_EQ(outcome, Json({{"code", 0}}));
    // Exactly a query and a write. The count is asserted first because the second body is read
    // next.
    ASSERT_EQ(service.bodies().size(), 2u);
    const Json write = Json::parse(service.bodies()[1]);
    EXPECT_EQ(write["funcname"], "WriteData");
    EXPECT_EQ(write["params"]["data"],
              promise::strToHexStr(text_print::testTextPrintByCPCL(QStringLiteral("A"))).toStdString());
}

} // namespace
} // namespace molv
