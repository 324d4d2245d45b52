// The self-test page dialog against the simulated service: the read of the first selected printer's
// page, byte for byte, the replies that keep or clear the text, the saved file and its name.
#include "tests/app/system_setting/auto_set/auto_set_fixture.h"
#include "tests/support/report_log.h"
#include "tests/support/wait.h"

#include "app/system_setting/auto_set/self_check_page.h"
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/dialog/widget_dialog.h"
#include "platform/engine/platform_services.h"
#include "platform/engine/service_registry.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QToolButton>

namespace molv {
namespace {

// Answers the save dialog from a queue: each saveFile call takes the first path in saves. An empty
// queue gives a null QString, which the tests use as a cancelled dialog, so a test must queue one
// path for each save it expects to happen.
class ScriptedSave : public FileDialogService {
public:
    QStringList saves;
    // Overwritten by every saveFile call, so it holds the extensions of the latest dialog only.
    QStringList offered;
    QCoro::Task<QStringList> openFiles(QStringList, bool) override { co_return QStringList(); }
    QCoro::Task<QString> saveFile(QString, QStringList extensions) override {
        offered = extensions;
        co_return saves.isEmpty() ? QString() : saves.takeFirst();
    }
};

class SelfTestPageTest : public test::AutoSetTest {
protected:
    void SetUp() override {
        AutoSetTest::SetUp();
        ServiceRegistry::set<FileDialogService>(files);
    }
    void TearDown() override {
        // The registry is global to the process, so the entry is taken out again; otherwise this
        // test's script would stay registered for the next one.
        ServiceRegistry::set<FileDialogService>(nullptr);
        AutoSetTest::TearDown();
    }
    // The page stays set until the next call, so repeated reads get the same bytes. An empty page
    // is how a test makes the printer answer with no data.
    void reply(sim::Bytes page) {
        sim.updatePrinter("usb", [&](sim::Printer& p) { p.selfTest = page; });
    }
    // A failed open is recorded with EXPECT because ASSERT cannot be used in a function that
    // returns a value. The result is then an empty array, so only the recorded failure tells a
    // missing file from an empty one.
    QByteArray fileBytes(const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return f.readAll();
    }

    std::shared_ptr<ScriptedSave> files = std::make_shared<ScriptedSave>();
};

TEST_F(SelfTestPageTest, ReadsThePageByteForByte) {
    connectUsb();
    SelfTestPageBloc bloc;
    reply({0x41, 0x42, 0x0d, 0x0a});
    test::await(bloc.readTestPage());
    EXPECT_EQ(bloc.state().readTestPageValue, QStringLiteral("AB\r\n"));
    // Taken before the second read, so exactly one request is expected; the ASSERT on the size
    // guards the sent[0] lookups.
    const auto sent = sim.requests("WriteAndReadData_Value_Key");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].params["data"], SelfTestPageBloc::kDispConfigurationHex);
    EXPECT_EQ(sent[0].params["type"], "value");
    EXPECT_EQ(sent[0].params["clearbuffer"], 1);
    EXPECT_EQ(sent[0].printer, "usb");
    EXPECT_TRUE(sim.requests("PrinterOpen").empty()) << "no re-open";

    // 0xe4 alone is not valid UTF-8. The read must turn each byte into the character of the same
    // number, here U+00E4, and not decode the page as UTF-8.
    reply({0x41, 0xe4});
    test::await(bloc.readTestPage());
    EXPECT_EQ(bloc.state().readTestPageValue, QString(QStringLiteral("A") + QChar(0xe4)));
    files->saves = {dir.file("report")};
    test::await(bloc.saveInformation());
    EXPECT_EQ(files->offered, QStringList{QStringLiteral("txt")});
    // The save does encode as UTF-8: the single byte e4 that was read becomes the two bytes c3 a4
    // in the file.
    EXPECT_EQ(fileBytes(dir.file("report.txt")), QByteArray("A\xc3\xa4"));
}

TEST_F(SelfTestPageTest, RepliesThatKeepOrClearTheText) {
    connectUsb();
    struct Case {
        const char* name;
        std::optional<sim::Fault> fault;
        std::optional<QString> text; // nothing: the text stays
        bool refused = false; // a code other than 0: told as a failed read whatever it shows
    };
    // One bad group rejects the whole reply: "41 zz" must not show the "A" that its first half
    // would give. In the last case 43 is the hex for "C", which is shown although the code is 5.
    const std::vector<Case> cases = {
        {"empty data", std::nullopt, QString()},
        {"empty data with an error code", sim::Fault{sim::Fault::Kind::Code, "", "", 1, 0, 500, -30, "ERR"}, QString(),
         true},
        {"no reply", sim::Fault{sim::Fault::Kind::HttpStatus, "", "", 3, 0, 500}, std::nullopt},
        {"not hex", sim::Fault{sim::Fault::Kind::NonJson, "", "", 1, 0, 500, 0, "", "{\"code\":0,\"data\":\"41 zz\"}"},
         std::nullopt},
        {"a blank at the end",
         sim::Fault{sim::Fault::Kind::NonJson, "", "", 1, 0, 500, 0, "", "{\"code\":0,\"data\":\"41 \"}"},
         std::nullopt},
        {"a lone surrogate",
         sim::Fault{sim::Fault::Kind::NonJson, "", "", 1, 0, 500, 0, "", "{\"code\":0,\"data\":\"41 d800\"}"},
         std::nullopt},
        {"three digits",
         sim::Fault{sim::Fault::Kind::NonJson, "", "", 1, 0, 500, 0, "", "{\"code\":0,\"data\":\"41 042\"}"},
         std::nullopt},
        {"no data", sim::Fault{sim::Fault::Kind::NonJson, "", "", 1, 0, 500, 0, "", "{\"code\":0}"}, std::nullopt},
        {"another code is decoded too",
         sim::Fault{sim::Fault::Kind::NonJson, "", "", 1, 0, 500, 0, "", "{\"code\":5,\"data\":\"43\"}"},
         QStringLiteral("C"), true},
    };
    // The printer is not among the device list's rows: its id names it.
    const QString failed = QStringLiteral("7: ") + molv::tr(QStringLiteral("readFail"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelfTestPageBloc bloc;
        const test::ReportLog log(bloc.reports());
        // A good read first puts "A" on the page, so that a text that stays ("A") can be told from
        // one that was cleared (empty).
        reply({0x41});
        test::await(bloc.readTestPage());
        ASSERT_EQ(bloc.state().readTestPageValue, QStringLiteral("A"));
        reply({});
        if (c.fault) sim.addFault(*c.fault);
        test::await(bloc.readTestPage());
        EXPECT_EQ(bloc.state().readTestPageValue, c.text.value_or(QStringLiteral("A")));
        // Faults live in the simulator, not in the bloc, so one left over would spoil the first
        // read of the next case.
        sim.clearFaults();
        // A text that stays is no answer of this printer, and a refusal is no page: the operator
        // is told either.
        const bool told = !c.text || c.refused;
        // The log covers both reads of the case, so this also shows that the good first read
        // reported nothing. Only the plain "empty data" case expects no notice at all.
        EXPECT_EQ(log.notices, told ? QStringList{failed} : QStringList());
        EXPECT_EQ(log.kinds, told ? QList<Reports::Kind>{Reports::Kind::failure} : QList<Reports::Kind>());
    }
}

TEST_F(SelfTestPageTest, NoPrinterGivesConnectPrintAndSendsNothing) {
    SelfTestPageBloc bloc;
    const test::ReportLog log(bloc.reports());
    test::await(bloc.readTestPage());
    EXPECT_EQ(log.notices, QStringList{molv::tr(QStringLiteral("ConnectPrint"))});
    // Called without a name, this covers requests of every kind, not just the read.
    EXPECT_TRUE(sim.requests().empty());
    EXPECT_EQ(bloc.state().readTestPageValue, QString());
}

TEST_F(SelfTestPageTest, SavedFileNames) {
    SelfTestPageBloc bloc;
    const test::ReportLog log(bloc.reports());
    struct Case {
        QString chosen;
        QString written;
    };
    // The check for the ending is case-sensitive: "report.TXT" does not count as having it and
    // gets a second one.
    const Case cases[] = {
        {"report", "report.txt"},
        {"report.txt", "report.txt"},
        {"report.TXT", "report.TXT.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SelfTestPageBloc::txtPath(c.chosen), c.written);
        files->saves = {dir.file(c.chosen)};
        test::await(bloc.saveInformation());
        EXPECT_TRUE(QFile::exists(dir.file(c.written))) << c.written.toStdString();
        EXPECT_EQ(fileBytes(dir.file(c.written)), QByteArray()) << "saved before any read: empty";
    }
    // Cancelled: nothing written, nothing said. A failed write leaves no file and is told.
    const int before = int(QDir(dir.path()).entryList(QDir::Files).size());
    // The loop used up each path it queued, so the queue is empty here and the dialog returns no
    // path.
    test::await(bloc.saveInformation());
    EXPECT_TRUE(log.notices.isEmpty());
    files->saves = {dir.file("missing/folder/report")};
    test::await(bloc.saveInformation());
    EXPECT_EQ(int(QDir(dir.path()).entryList(QDir::Files).size()), before);
    EXPECT_FALSE(QDir(dir.file("missing")).exists());
    // The same log has been listening since the start, so exactly one entry means the three good
    // saves and the cancel were silent.
    EXPECT_EQ(log.notices, QStringList{molv::tr(QStringLiteral("exportFail"))});
    EXPECT_EQ(log.kinds, QList<Reports::Kind>{Reports::Kind::failure});
}

TEST_F(SelfTestPageTest, TheDialogShowsPlainTextAndDropsALateReply) {
    connectUsb();
    nav.show();
    // The QPointer turns null when the dialog is deleted, which the wait after the close click
    // relies on.
    QPointer<SelfCheckPage> dialog = SelfCheckPage::open(&nav);
    ASSERT_NE(dialog, nullptr);
    SelfTestPageBloc* bloc = dialog->bloc();
    EXPECT_EQ(dialog->bloc(), bloc) << "made once";
    EXPECT_EQ(dialog->page()->frame()->titleLabel()->text(), molv::tr(QStringLiteral("readSelfTestPage")));
    const std::string markup = "<b>x</b>";
    reply(sim::Bytes(markup.begin(), markup.end()));
    dialog->page()->readButton()->click();
    MOLV_WAIT_EQ(dialog->page()->pageText()->text(), QStringLiteral("<b>x</b>"));
    // A label's text() returns the string as it was set even when it is drawn as rich text, so the
    // comparison above cannot prove the tags are shown literally; the format has to be checked
    // too.
    EXPECT_EQ(dialog->page()->pageText()->textFormat(), Qt::PlainText);

    // A reply that arrives after the dialog closed goes nowhere.
    sim.addFault({sim::Fault::Kind::Delay, "WriteAndReadData_Value_Key", "", 1, 200});
    dialog->page()->readButton()->click();
    // Made while the bloc is still alive, since the raw pointer dangles once the dialog is
    // deleted. It shows that the bloc goes with its dialog.
    QPointer<SelfTestPageBloc> gone(bloc);
    dialog->page()->frame()->closeIcon()->click();
    MOLV_WAIT_UNTIL(dialog == nullptr);
    EXPECT_EQ(gone, nullptr);
    // One request from each click: closing the dialog does not take back the second read.
    MOLV_WAIT_EQ(int(sim.requests("WriteAndReadData_Value_Key").size()), 2);
    // Keeps the event loop running so the delayed reply can come in with the bloc already gone; a
    // handler still using it would run here.
    QTest::qWait(300);
    EXPECT_EQ(nav.dialogCount(), 0);
}

} // namespace
} // namespace molv
