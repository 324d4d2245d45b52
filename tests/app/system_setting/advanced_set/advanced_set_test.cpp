// The advanced page against the simulator and a real store: the panels the model offers, the
// method tables, the run's failures, the progress polls with the font restart, the dialog's close
// control, and the screenshots of the page and its progress dialog.
#include "app/const/error_text.h"
#include "app/system_setting/advanced_set/advanced_set.h"
#include "app/system_setting/advanced_set/advanced_set_state.h"
#include "app/system_setting/download/download_progress_dialog.h"
#include "app/system_setting/download/download_progress_run.h"
#include "app/tool/cache_utils.h"
#include "app/tool/codec/custom_instruction.h"
#include "app/widgets/controls/info_list.h"
#include "app/widgets/controls/input_widget.h"
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/controls/ins_progress.h"
#include "app/widgets/dialog/widget_dialog.h"
#include "tests/app/system_setting/printer_page_fixture.h"
#include "tests/support/notice_log.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QToolButton>
#include <gmock/gmock.h>

namespace molv::test {
namespace {

using Json = nlohmann::ordered_json;
using Kind = advanced_set_rules::Kind;

// Runs the advanced page, or its state alone, against simulated printers. A typical test connects
// printers, watches the state's notices, chooses a file, awaits the download and then lets the
// event loop run until the progress polls have ended.
class AdvancedSetTest : public PrinterPageTest {
protected:
    void SetUp() override {
        PrinterPageTest::SetUp();
        // A skip in the base class returns from the base SetUp alone, so this one has to stop by
        // itself before it touches settings and cache.
        if (IsSkipped()) return;
        // Polls every 20 ms, so that a scripted download of a few steps ends in a fraction of a
        // second. The delays and waits in the tests below are chosen against this interval.
        Settings::instance().setTimeoutMs(QLatin1String(DownloadProgressRun::kPollInterval), 20);
        CacheUtils::init();
    }

    // Connects the printers (their model's configuration becomes the current one).
    void use(std::initializer_list<const char*> names) {
        connectPrinters(names, "advancedSet");
        // Connecting causes requests and perhaps toasts of its own. They are dropped here, so that
        // the tests can compare whole lists and exact counts.
        sim.clearRequests();
        toasts.clear();
    }

    // Takes what a state without its page reports, and what the progress runs it starts report,
    // into `notices` in the order they come, and opens a run's dialog, as the page does.
    void watch(AdvancedSetState& state) {
        // `watching` is the context object of these connections: when it is destroyed they are
        // cut, and no lambda can reach a fixture that is gone.
        QObject::connect(state.reports(), &Reports::noticed, &watching,
                         [this](Reports::Kind, const QString& text) { notices << text; });
        // A run reports through its own Reports object, not through the state's, so it has to be
        // connected separately when it starts. Without this the notices about finished and failed
        // printers would be missing from `notices`.
        QObject::connect(&state, &AdvancedSetState::progressRunStarted, &watching, [this](DownloadProgressRun* run) {
            QObject::connect(run->reports(), &Reports::noticed, &watching,
                             [this](Reports::Kind, const QString& text) { notices << text; });
            showDownloadProgressDialog(run, nullptr);
        });
    }

    // Runs the event loop until the condition holds (at most 10 s, so a fault fails instead of hanging).
    static bool settle(const std::function<bool()>& done) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 10000) QTest::qWait(5);
        // Asks once more instead of returning the loop's outcome, so a condition that came true
        // during the last wait still counts.
        return done();
    }

    // Writes a small file into the test's directory. The QFile closes when it goes out of scope,
    // so the content is on disk by the time a caller uses the path.
    QString localFile(const QString& name, const QByteArray& bytes = "data") {
        const QString path = dir.file(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    // Chooses a new file for the kind through the file dialog.
    void choose(AdvancedSetState& state, Kind kind, const QString& name) {
        // Queues the path that the replaced file dialog will answer with. One queued path serves
        // one import; an import with nothing queued behaves like a cancelled dialog.
        files->opens << localFile(name);
        test::await(state.importFile(static_cast<int>(kind)));
    }
    WidgetDialog* progressDialog() const {
        return nav.findChild<WidgetDialog*>(QStringLiteral("downloadProgressDialog"));
    }
    // Clicks the close control and waits until the dialog can no longer be found under the
    // navigator, since it does not vanish within the click. Tests that go on to another run need
    // this, or progressDialog() could return the old dialog.
    void closeProgressDialog() {
        WidgetDialog* dialog = progressDialog();
        ASSERT_NE(dialog, nullptr);
        dialog->closeIcon()->click();
        ASSERT_TRUE(settle([&] { return progressDialog() == nullptr; }));
    }
    // The restarts a printer received: WriteData of do "reset_printer".
    int resets(const char* printer) const {
        // The restart is recognised by its data: the text sent must equal the command that
        // doCommand builds. Other WriteData requests to the same printer are not counted.
        const std::string reset = custom_instruction::doCommand(QStringLiteral("reset_printer")).toStdString();
        const std::vector<sim::RecordedRequest> writes = sim.requests("WriteData");
        return int(std::count_if(writes.begin(), writes.end(), [&](const sim::RecordedRequest& r) {
            return r.printer == printer && r.params.value("data", std::string()) == reset;
        }));
    }
    // The tests compare this count before and after a press to see whether a file was copied into
    // the cache.
    int cacheFiles() const { return int(QDir(CacheUtils::cachePath()).entryList(QDir::Files).size()); }

    QStringList notices;
    QObject watching; // goes first, and with it the connections into `notices`
};

TEST_P(AdvancedSetTest, TheModelDecidesThePanelsAndTheirActionButtons) {
    use({"A"});
    {
        AdvancedSet page; // ML-420T: all four kinds, each with its button
        for (const char* name : {"printerFirmware", "wifiFirmware", "fontUpdate", "webFileDownload"}) {
            EXPECT_NE(page.findChild<QWidget*>(QLatin1String(name) + QStringLiteral("Panel")), nullptr) << name;
            EXPECT_NE(page.findChild<QWidget*>(QLatin1String(name) + QStringLiteral("Action")), nullptr) << name;
        }
        auto* upgrade = page.findChild<InsButton*>(QStringLiteral("printerFirmwareAction"));
        ASSERT_NE(upgrade, nullptr);
        EXPECT_EQ(upgrade->options().label, QStringLiteral("upgrade"));
        EXPECT_EQ(page.findChild<InsButton*>(QStringLiteral("webFileDownloadAction"))->options().label,
                  QStringLiteral("down"));
    }
    // A Wi-Fi section with FunctionType 3 shows "upgrade" (the printer firmware table has 3); a font
    // section with 0 has no "down"; a section without IsEnable is not shown.
    const AdvancedSetState state(
        Json::parse(R"({"IsEnable": true, "PrinterUpdateParam": {"FunctionType": 1},
                        "WiFiUpdateParam": {"IsEnable": true, "FunctionType": 3}})"),
        Json::parse(
            R"({"FontParam": {"IsEnable": true, "FunctionType": 0}, "WebFileDownloadParam": {"FunctionType": 1}})"));
    // The panel depends on IsEnable and the button on FunctionType, each asked separately. The
    // font section shows the difference: its panel is there, its button is not.
    EXPECT_FALSE(state.panelShown(Kind::printerFirmware));
    EXPECT_TRUE(state.panelShown(Kind::wifiFirmware));
    EXPECT_TRUE(state.actionShown(Kind::wifiFirmware));
    EXPECT_TRUE(state.panelShown(Kind::font));
    EXPECT_FALSE(state.actionShown(Kind::font));
    EXPECT_FALSE(state.panelShown(Kind::webFile));
}

// Gives the state one section at a time and compares what the printer receives with that section.
// Each case ends either in a refusal's toast with nothing sent, or in one FileDownLoad followed to
// its end.
TEST_P(AdvancedSetTest, TheMethodTablesDecideWhatThePrinterIsSent) {
    struct Case {
        const char* name;
        Kind kind;
        const char* section; // the kind's section
        const char* toast; // a refusal's toast, or null
        Json sent; // the FileDownLoad parameters beyond handle and path
    };
    // What a method other than diy sends. A case's `sent` is laid over these values, so a case
    // needs to name just what differs. "firmware bin" shows why that matters: its section has
    // PackageLength 4096 and pre_method 1, but 0 is expected for both, because bin does not read
    // them.
    const Json fixed = {{"prefixEnable", 0},    {"packagesize", 0}, {"pre_method", 0},
                        {"download_method", 1}, {"bin_param", ""},  {"after_cmd", ""}};
    // In the diy cases the printer gets download_method one higher than the section has it: 2 is
    // sent as 3, and 3 as 4. "web 2" and "wifi 3" have a button but no method, which is how a
    // press can end in the setFileType toast.
    const Case cases[] = {
        {"firmware diy",
         Kind::printerFirmware,
         R"({"IsEnable": true, "FunctionType": 8, "PackageLength": 4096, "pre_method": 1, "download_method": 2,
             "bin_param": "fw", "after_cmd": "reset_printer"})",
         nullptr,
         {{"type", "firmware"},
          {"method", "diy"},
          {"packagesize", 4096},
          {"prefixEnable", 0},
          {"pre_method", 1},
          {"download_method", 3},
          {"bin_param", "fw"},
          {"after_cmd", "reset_printer"}}},
        {"firmware bin",
         Kind::printerFirmware,
         R"({"IsEnable": true, "FunctionType": 1, "PackageLength": 4096, "pre_method": 1, "bin_param": "fw"})",
         nullptr,
         {{"type", "firmware"}, {"method", "bin"}}},
        {"web diy",
         Kind::webFile,
         R"({"IsEnable": true, "FunctionType": 1, "PackageLength": 1024, "pre_method": 0, "download_method": 3,
             "bin_param": "web", "after_cmd": ""})",
         nullptr,
         {{"type", "webfile"},
          {"method", "diy"},
          {"packagesize", 1024},
          {"prefixEnable", 0},
          {"pre_method", 0},
          {"download_method", 4},
          {"bin_param", "web"},
          {"after_cmd", ""}}},
        {"web 2", Kind::webFile, R"({"IsEnable": true, "FunctionType": 2})", "setFileType", nullptr},
        {"wifi 3", Kind::wifiFirmware, R"({"IsEnable": true, "FunctionType": 3})", "setFileType", nullptr},
        {"wifi bin",
         Kind::wifiFirmware,
         R"({"IsEnable": true, "FunctionType": 1})",
         nullptr,
         {{"type", "wifi firmware"}, {"method", "bin"}}},
        {"font 3",
         Kind::font,
         R"({"IsEnable": true, "FunctionType": 3})",
         nullptr,
         {{"type", "font"}, {"method", "bin"}}},
    };
    use({"A"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Json section = Json::parse(c.section);
        // Places the section where its kind looks for it: the two firmware kinds in the update
        // object, font and web file in the file object. The other sections stay empty or absent,
        // so a value read from the wrong place would show up as a difference.
        Json update = {{"IsEnable", true}, {"PrinterUpdateParam", Json::object()}, {"WiFiUpdateParam", Json::object()}};
        Json file = Json::object();
        if (c.kind == Kind::printerFirmware) update["PrinterUpdateParam"] = section;
        if (c.kind == Kind::wifiFirmware) update["WiFiUpdateParam"] = section;
        if (c.kind == Kind::font) file["FontParam"] = section;
        if (c.kind == Kind::webFile) file["WebFileDownloadParam"] = section;
        AdvancedSetState state(update, file);
        watch(state);
        ASSERT_TRUE(state.actionShown(c.kind));
        choose(state, c.kind, QStringLiteral("update.bin"));
        sim.clearRequests();
        notices.clear();
        // Counted after the file was chosen and before the download, so that any increase belongs
        // to the download itself.
        const int cached = cacheFiles();
        test::await(state.download(static_cast<int>(c.kind)));
        EXPECT_FALSE(state.isBusy());
        if (c.toast) {
            // The whole list is compared, so a second notice next to the refusal would fail the
            // case too.
            EXPECT_EQ(notices, QStringList{tr(QLatin1String(c.toast))});
            EXPECT_TRUE(sim.requests("FileDownLoad").empty());
            EXPECT_EQ(cacheFiles(), cached) << "no copy for a refused download";
            continue;
        }
        ASSERT_EQ(sim.requests("FileDownLoad").size(), 1u) << notices.join(u'|').toStdString();
        const std::vector<sim::RecordedRequest> all = sim.requests();
        const auto sentAt = std::find_if(all.begin(), all.end(),
                                         [](const sim::RecordedRequest& r) { return r.funcname == "FileDownLoad"; });
        // Needed for the next line: std::prev of the first element would be undefined. That the
        // request was found at all is settled by the size check above.
        ASSERT_NE(sentAt, all.begin());
        // SetDelayTime has to be the request directly before the download, not just somewhere
        // earlier.
        EXPECT_EQ(std::prev(sentAt)->funcname, "SetDelayTime");
        const Json params = sim.requests("FileDownLoad")[0].params;
        Json expected = fixed;
        // Overlays the case's values on the fixed ones, then checks key by key. Handle and path
        // are left out of the comparison, as they differ from run to run.
        for (const auto& [key, value] : c.sent.items()) expected[key] = value;
        for (const auto& [key, value] : expected.items()) EXPECT_EQ(params.value(key, Json()), value) << key;
        // The printer gets the cache's copy, not the operator's file.
        const QString sent = QString::fromStdString(params.value("path", std::string()));
        EXPECT_TRUE(sent.startsWith(CacheUtils::cachePath())) << sent.toStdString();
        EXPECT_TRUE(sent.endsWith(QStringLiteral(".bin")));
        // Right after the await there is one notice for the one printer. The success notice
        // belongs to the polls, which need the event loop and come later.
        EXPECT_EQ(notices, QStringList{tr(QStringLiteral("AdvancedWaitTips"))});
        ASSERT_TRUE(settle([&] { return state.progressRun() && state.progressRun()->allRowsEnded(); }));
        // The simulator files what it installed under the download's type, so this shows that the
        // cached copy arrived under the right type.
        EXPECT_EQ(sim.printer("A").installed.at(params.value("type", std::string())),
                  QFileInfo(sent).fileName().toStdString());
        // Ends the case's dialog before the next case starts its own; both have the same object
        // name.
        closeProgressDialog();
    }
}

TEST_P(AdvancedSetTest, NoFileOrAFileThatWentIsRefusedBeforeAnythingIsSent) {
    use({"A"});
    AdvancedSetState state;
    watch(state);
    // Nothing has been chosen for this kind yet, which gives the same notice as a chosen file that
    // has disappeared.
    test::await(state.download(static_cast<int>(Kind::printerFirmware)));
    EXPECT_EQ(notices, QStringList{tr(QStringLiteral("fileNotExist"))});
    choose(state, Kind::font, QStringLiteral("font.bin"));
    EXPECT_EQ(state.chosenPath(Kind::font), dir.file("font.bin"));
    test::await(state.importFile(static_cast<int>(Kind::font))); // cancelled: the choice stays
    EXPECT_EQ(state.chosenPath(Kind::font), dir.file("font.bin"));
    // The path stays chosen while the file behind it goes. Its existence therefore has to be
    // checked when the download starts, not just when the file is picked.
    QFile::remove(dir.file("font.bin"));
    test::await(state.download(static_cast<int>(Kind::font)));
    EXPECT_EQ(notices.value(1), tr(QStringLiteral("fileNotExist")));
    // Not even the re-open that precedes a download has been sent, so the file check comes before
    // any contact with the printer.
    EXPECT_TRUE(sim.requests().empty());
    EXPECT_FALSE(state.isBusy());
}

TEST_P(AdvancedSetTest, OnePrinterRefusingTheDownloadShowsDownFailedAndNoDialog) {
    use({"A", "B"});
    // The fault names B alone, so A accepts the same download.
    sim.addFault(sim::Fault{.kind = sim::Fault::Kind::Code, .funcname = "FileDownLoad", .printer = "B", .code = -20});
    AdvancedSetState state;
    watch(state);
    choose(state, Kind::webFile, QStringLiteral("index.html"));
    test::await(state.download(static_cast<int>(Kind::webFile)));
    EXPECT_EQ(sim.requests("FileDownLoad").size(), 2u);
    // One refusal is enough to keep the run from being followed: A took the file, yet it gets
    // neither the wait tip nor a progress row, and the one notice names B.
    EXPECT_EQ(notices, QStringList{QStringLiteral("Printer B: ") + tr(QStringLiteral("downFailed"))});
    EXPECT_FALSE(state.progressRun());
    EXPECT_EQ(progressDialog(), nullptr);
    EXPECT_FALSE(state.isBusy());
}

// The service takes the download in and closes the connection before any reply byte, three times
// in a row: the printer receives it three times, as counted, and the run fails for it.
TEST_P(AdvancedSetTest, ADownloadThatTheServiceDropsReachesThePrinterOnlyAsOftenAsItIsSent) {
    use({"A", "B"});
    // The fault is used up after three requests. A fourth attempt would reach B undisturbed, and
    // both the count and the notice below would come out differently.
    sim.addFault(sim::Fault{.kind = sim::Fault::Kind::Drop, .funcname = "FileDownLoad", .printer = "B", .count = 3});
    AdvancedSetState state;
    watch(state);
    choose(state, Kind::webFile, QStringLiteral("index.html"));
    test::await(state.download(static_cast<int>(Kind::webFile)));
    std::map<std::string, int> received;
    for (const sim::RecordedRequest& r : sim.requests("FileDownLoad")) ++received[r.printer];
    EXPECT_EQ(received, (std::map<std::string, int>{{"A", 1}, {"B", 3}}));
    EXPECT_EQ(notices, QStringList{QStringLiteral("Printer B: ") + tr(QStringLiteral("downFailed"))});
    EXPECT_FALSE(state.isBusy());
}

TEST_P(AdvancedSetTest, ADiySectionLackingAValueFailsTheRunAndClearsBusy) {
    use({"A"});
    // bin_param is the one value of the five that is left out. The type is still 8, so the method
    // is diy and the button is there; the gap comes to light when the plan is made.
    AdvancedSetState state(Json::parse(R"({"IsEnable": true, "PrinterUpdateParam": {"IsEnable": true,
                               "FunctionType": 8, "PackageLength": 4096, "pre_method": 1, "download_method": 2,
                               "after_cmd": ""}})"),
                           Json::object());
    watch(state);
    choose(state, Kind::printerFirmware, QStringLiteral("fw.bin"));
    test::await(state.download(static_cast<int>(Kind::printerFirmware)));
    // The missing plan is reported as a failure of the printer, under its name, and busy is
    // cleared as after any other run.
    EXPECT_EQ(notices, QStringList{QStringLiteral("Printer A: ") + tr(QStringLiteral("downFailed"))});
    EXPECT_TRUE(sim.requests("FileDownLoad").empty());
    EXPECT_FALSE(state.progressRun());
    EXPECT_FALSE(state.isBusy());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_P(AdvancedSetTest, AButtonPressDuringARunCopiesNothingAndTheButtonsAreInert) {
    use({"A"});
    AdvancedSet page;
    AdvancedSetState& state = *page.state();
    choose(state, Kind::printerFirmware, QStringLiteral("fw.bin"));
    choose(state, Kind::font, QStringLiteral("font.ttf"));
    // The re-open before the run waits on the printer: the run is busy meanwhile.
    sim.addFault(sim::Fault{
        .kind = sim::Fault::Kind::Delay, .funcname = "PrinterOpen", .printer = "A", .count = 1, .delayMs = 300});
    // Started without waiting for it, so that the test can act while the run is under way. The
    // delayed PrinterOpen holds it there for 300 ms.
    detach(state.download(static_cast<int>(Kind::printerFirmware)));
    // Busy has to be set before control returns to the caller. If it were set after the first
    // reply, a quick second press could start a run of its own.
    ASSERT_TRUE(state.isBusy());
    const int cached = cacheFiles();
    test::await(state.download(static_cast<int>(Kind::font)));
    // Neither press may get as far as its work: the download must not copy the font, and the
    // import must not open a file dialog.
    test::await(state.importFile(static_cast<int>(Kind::font)));
    EXPECT_EQ(cacheFiles(), cached) << "a press while busy copies no file";
    // Builds the page by hand to see the buttons as they are drawn during a run.
    page.build();
    // Looks the button up on each call, because a build replaces the widgets and a stored pointer
    // might refer to a deleted one.
    const auto action = [&page] { return page.findChild<InsButton*>(QStringLiteral("fontUpdateAction")); };
    ASSERT_NE(action(), nullptr);
    EXPECT_FALSE(action()->isEnabled());
    EXPECT_FALSE(page.findChild<InsButton*>(QStringLiteral("fontUpdateChoose"))->isEnabled());
    ASSERT_TRUE(settle([&] { return !state.isBusy(); }));
    // One request in total: the press for the font during the run was dropped, not queued for
    // later.
    EXPECT_EQ(sim.requests("FileDownLoad").size(), 1u);
    ASSERT_TRUE(settle([&] { return action() && action()->isEnabled(); })) << "drawn again when the run ended";
    ASSERT_TRUE(settle([&] { return state.progressRun() && state.progressRun()->allRowsEnded(); }));
    closeProgressDialog();
}

TEST_P(AdvancedSetTest, AChosenFileAndTheEndOfARunAreShownWithoutBuildingThePageAgain) {
    use({"A"});
    AdvancedSet page;
    // QPointers turn null when their widget is deleted. That makes them a test for rebuilding: as
    // long as they are set, the page has changed these widgets in place. This keeps such things as
    // focus and cursor in the input.
    QPointer<InputWidget> path = page.findChild<InputWidget*>(QStringLiteral("fontUpdatePath"));
    QPointer<InsButton> action = page.findChild<InsButton*>(QStringLiteral("fontUpdateAction"));
    ASSERT_TRUE(path && action);
    choose(*page.state(), Kind::font, QStringLiteral("font.bin"));
    // Gives queued updates a chance to run, so that a rebuild triggered by the choice would have
    // happened before the next check.
    QCoreApplication::processEvents();
    ASSERT_TRUE(path && action) << "the page was built again";
    EXPECT_EQ(path->text(), dir.file("font.bin"));
    EXPECT_TRUE(action->isEnabled());
    // Scripts what A answers to the polls: first 45, then 100 with code 0, which ends its row.
    sim.updatePrinter("A", [](sim::Printer& p) { p.processSteps = {{"45", 702}, {"100", 0}}; });
    detach(page.state()->download(static_cast<int>(Kind::font)));
    ASSERT_TRUE(settle([&] { return page.state()->progressRun() && page.state()->progressRun()->allRowsEnded(); }));
    // The button is inert during the run, so being enabled again under the same pointer shows that
    // the end of the run reached the existing widget.
    ASSERT_TRUE(settle([&] { return action && action->isEnabled(); }));
    EXPECT_TRUE(path) << "the page was built again";
    // The dialog's row took each poll in place.
    WidgetDialog* dialog = progressDialog();
    ASSERT_NE(dialog, nullptr);
    // The same bar went from 45 to 100; its value comes from the last poll.
    EXPECT_EQ(dialog->findChild<InsProgress*>()->value(), 100);
    closeProgressDialog();
}

TEST_P(AdvancedSetTest, AFinishedFontRestartsThePrinterOnceAndTheDialogStaysUntilClosed) {
    use({"A"});
    AdvancedSetState state; // ML-420T: font "diy" with isRestart
    watch(state);
    choose(state, Kind::font, QStringLiteral("font.bin"));
    sim.updatePrinter("A", [](sim::Printer& p) { p.processSteps = {{"45", 702}, {"100", 0}}; });
    // The first answer comes only after many ticks: no other poll starts meanwhile.
    sim.addFault(sim::Fault{
        .kind = sim::Fault::Kind::Delay, .funcname = "GetProcess", .printer = "A", .count = 1, .delayMs = 200});
    test::await(state.download(static_cast<int>(Kind::font)));
    const Json params = sim.requests("FileDownLoad").at(0).params;
    // These values come from the model's own configuration. As diy adds one to the section's
    // download_method, the 1 sent here stands for a 0 there, while the 2048 shows that the fixed
    // values were not used.
    EXPECT_EQ(params.value("method", std::string()), "diy");
    EXPECT_EQ(params.value("packagesize", 0), 2048);
    EXPECT_EQ(params.value("download_method", 0), 1);
    EXPECT_EQ(params.value("bin_param", std::string()), "font");
    // Held weakly, because the run is deleted on its own schedule; the end of the test waits for
    // this pointer to turn null.
    QPointer<DownloadProgressRun> run = state.progressRun();
    ASSERT_TRUE(run);
    QList<double> seen;
    // Connected after the download has started, but in time: the first poll's answer is still
    // being held back, so no change of a row is missed. The signal carries the row's index, and
    // the value is read from the run at that moment.
    QObject::connect(run, &DownloadProgressRun::rowChanged, &state,
                     [&](int row) { seen << run->rows()[row].progressValue; });
    ASSERT_TRUE(settle([&] { return resets("A") == 1; }));
    // 100 ms is about five poll intervals, enough for a stray further poll to show up in the
    // counts below.
    QTest::qWait(100); // no poll after the end
    // One entry for each scripted step and none repeated, so a row does not signal a change again
    // after its end.
    EXPECT_EQ(seen, (QList<double>{45, 100}));
    EXPECT_EQ(sim.requests("GetProcess").size(), 2u);
    EXPECT_EQ(resets("A"), 1);
    EXPECT_EQ(notices, (QStringList{tr(QStringLiteral("AdvancedWaitTips")),
                                    QStringLiteral("Printer A: ") + tr(QStringLiteral("downSuccess"))}));
    EXPECT_EQ(state.progressList().value(0).progressValue, 100);
    // The dialog shows the end until its control closes it; only then does the run go.
    WidgetDialog* dialog = progressDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<InsProgress*>()->value(), 100);
    EXPECT_TRUE(run);
    // Escape does what the close control does.
    QWidget* focus = QApplication::focusWidget();
    // Sends the key to where a user's key press would go: the focused widget if it lies in the
    // dialog. Otherwise the dialog's content panel takes it, since under test the focus may be
    // elsewhere or nowhere.
    QTest::keyClick(focus && dialog->isAncestorOf(focus) ? focus : dialog->contentPanel(), Qt::Key_Escape);
    ASSERT_TRUE(settle([&] { return progressDialog() == nullptr; }));
    EXPECT_TRUE(state.progressList().isEmpty());
    // The run's deletion comes later than the dialog's disappearance, so it is waited for instead
    // of checked at once.
    EXPECT_TRUE(settle([&] { return !run; }));
}

TEST_P(AdvancedSetTest, ClosingTheDialogMidPollEmptiesTheShownListOnlyAndANewRunMayStart) {
    use({"A", "B"});
    AdvancedSetState state;
    watch(state);
    choose(state, Kind::font, QStringLiteral("font.bin"));
    choose(state, Kind::webFile, QStringLiteral("index.html"));
    const auto script = [this] {
        for (const char* printer : {"A", "B"})
            sim.updatePrinter(printer, [](sim::Printer& p) {
                // Five polls at 45 before the end leave about 100 ms in which the dialog can be
                // closed while both rows are still in progress.
                p.processSteps = {{"45", 702}, {"45", 702}, {"45", 702}, {"45", 702}, {"45", 702}, {"100", 0}};
            });
    };
    script();
    test::await(state.download(static_cast<int>(Kind::font)));
    QPointer<DownloadProgressRun> fonts = state.progressRun();
    ASSERT_TRUE(fonts);
    ASSERT_EQ(state.progressList().size(), 2);
    // The order of the rows is not fixed, so the names are sorted before the comparison.
    QStringList names = {state.progressList()[0].name, state.progressList()[1].name};
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Printer A"), QStringLiteral("Printer B")}));
    EXPECT_EQ(state.progressList()[1].type, QStringLiteral("font"));
    EXPECT_EQ(notices.count(tr(QStringLiteral("AdvancedWaitTips"))), 2);
    // Waits until both printers have answered a poll without having ended, so that closing the
    // dialog falls into the middle of the run.
    ASSERT_TRUE(settle([&] { return fonts->rows()[0].inProgress && fonts->rows()[1].inProgress; }));
    closeProgressDialog();
    EXPECT_TRUE(state.progressList().isEmpty());
    ASSERT_TRUE(fonts);
    // Two lists are at play. The state's list is what is shown, and closing empties it; the run's
    // rows are what the polls write into by index, and they must keep their size until the last
    // poll is done.
    EXPECT_EQ(fonts->rows().size(), 2) << "the polls keep their entries";
    // Polls, toasts and the restarts go on without the dialog; the run goes when its rows ended.
    ASSERT_TRUE(settle([&] { return !fonts && resets("A") == 1 && resets("B") == 1; }));
    for (const char* name : {"Printer A: ", "Printer B: "})
        EXPECT_EQ(notices.count(QLatin1String(name) + tr(QStringLiteral("downSuccess"))), 1) << name;
    EXPECT_TRUE(state.progressList().isEmpty());

    // A web file run, its dialog closed mid-poll, then a font run while the web polls go on: each
    // run has its own list, and each row ends once.
    script();
    test::await(state.download(static_cast<int>(Kind::webFile)));
    // The first run must be gone by now, so this is a new one, kept under its own pointer for the
    // comparison with the font run that follows.
    QPointer<DownloadProgressRun> web = state.progressRun();
    ASSERT_TRUE(web);
    ASSERT_EQ(state.progressList().size(), 2);
    EXPECT_EQ(state.progressList()[0].type, QStringLiteral("webfile"));
    ASSERT_TRUE(settle([&] { return web->rows()[0].inProgress; }));
    closeProgressDialog();
    test::await(state.download(static_cast<int>(Kind::font)));
    QPointer<DownloadProgressRun> again = state.progressRun();
    ASSERT_TRUE(again);
    // The second run is an object of its own instead of the first one reused, which is why the web
    // polls still under way cannot write into the font rows.
    ASSERT_NE(again, web);
    ASSERT_EQ(state.progressList().size(), 2);
    EXPECT_EQ(state.progressList()[1].type, QStringLiteral("font"));
    // Two restarts for each printer in total: one from the first font run and one from this one.
    // The web file run between them adds none. The web run goes by itself as its dialog is closed,
    // while the font run stays as long as its dialog is open.
    ASSERT_TRUE(settle([&] { return !web && again->allRowsEnded() && resets("A") == 2 && resets("B") == 2; }));
    closeProgressDialog();
    EXPECT_FALSE(state.isBusy());
}

TEST_P(AdvancedSetTest, APageLeftWhileAFontIsRequestedStillFollowsItRestartsThePrinterAndTellsTheApplication) {
    use({"A"});
    // Collects what is reported to the application. The page's own place for notices is gone by
    // the time they come, so they have to arrive here.
    test::NoticeLog application;
    auto page = std::make_unique<AdvancedSet>();
    page->resize(1280, 720);
    // The page is shown at a real size because the test presses its button with the mouse instead
    // of calling download.
    page->show();
    choose(*page->state(), Kind::font, QStringLiteral("font.bin"));
    sim.updatePrinter("A", [](sim::Printer& p) { p.processSteps = {{"45", 702}, {"100", 0}}; });
    // Holds back the reply to the download for 300 ms, which is the window in which the page is
    // destroyed.
    sim.addFault(sim::Fault{
        .kind = sim::Fault::Kind::Delay, .funcname = "FileDownLoad", .printer = "A", .count = 1, .delayMs = 300});
    MOLV_WAIT_UNTIL(page->findChild<InsButton*>(QStringLiteral("fontUpdateAction")));
    QTest::mouseClick(page->findChild<InsButton*>(QStringLiteral("fontUpdateAction")), Qt::LeftButton);
    MOLV_WAIT_UNTIL(!sim.requests("FileDownLoad").empty());
    // The printer has the request, but its reply is still held back. The page and its state go
    // here, so whatever follows must not depend on either of them.
    page.reset();
    MOLV_WAIT_UNTIL(resets("A") == 1);
    // Two requests match the two scripted steps, 45 and 100, so the polling neither stopped with
    // the page nor ran on after the end.
    EXPECT_EQ(sim.requests("GetProcess").size(), 2u) << "polled to the end";
    // The wait tip follows the download's reply, which came after the page had gone; it is
    // delivered once and not lost.
    EXPECT_EQ(application.notices.count(tr(QStringLiteral("AdvancedWaitTips"))), 1);
    EXPECT_EQ(application.notices.count(QStringLiteral("Printer A: ") + tr(QStringLiteral("downSuccess"))), 1);
}

TEST_P(AdvancedSetTest, TheRowsAreThePrintersThatWereSentTheDownload) {
    use({"A", "B"});
    AdvancedSetState state;
    watch(state);
    choose(state, Kind::webFile, QStringLiteral("index.html"));
    sim.addFault(sim::Fault{
        .kind = sim::Fault::Kind::Delay, .funcname = "FileDownLoad", .printer = "A", .count = 1, .delayMs = 300});
    detach(state.download(static_cast<int>(Kind::webFile)));
    // Waits until both printers have been sent the file. A's reply is still held back, so the run
    // has not been created yet.
    MOLV_WAIT_UNTIL(sim.requests("FileDownLoad").size() == 2u);
    // B is unticked while A's request is still under way: it was sent the file all the same.
    list().tick(rows.at("B"), false);
    // Makes sure that the selection really has changed: rows built from the current selection
    // would now list A alone. The two rows expected below can therefore only come from the
    // printers that were sent the download.
    ASSERT_EQ(HttpApi::batchIdsList(), ids({"A"}));
    MOLV_WAIT_UNTIL(state.progressRun());
    QPointer<DownloadProgressRun> run = state.progressRun();
    QStringList names;
    for (const ProgressFile& row : run->rows()) names << row.name;
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Printer A"), QStringLiteral("Printer B")}));
    EXPECT_EQ(state.progressList().size(), 2);
    ASSERT_TRUE(settle([&] { return run->allRowsEnded(); }));
    for (const char* name : {"Printer A: ", "Printer B: "})
        EXPECT_EQ(notices.count(QLatin1String(name) + tr(QStringLiteral("downSuccess"))), 1) << name;
    closeProgressDialog();
}

TEST_P(AdvancedSetTest, APollWithoutReplyEndsThatPrinterWithDownFailedOnly) {
    use({"A", "B"});
    AdvancedSetState state;
    watch(state);
    choose(state, Kind::font, QStringLiteral("font.bin"));
    // B's polls are answered with an error code instead of a progress step. The fault has no count
    // here, so a retry would meet it again.
    sim.addFault(sim::Fault{.kind = sim::Fault::Kind::Code, .funcname = "GetProcess", .printer = "B", .code = -1});
    test::await(state.download(static_cast<int>(Kind::font)));
    ASSERT_TRUE(state.progressRun());
    // Waits for A's restart as well as for the rows, since the restart is a request of its own
    // that may still be under way when the last row ends.
    ASSERT_TRUE(settle([&] { return state.progressRun()->allRowsEnded() && resets("A") == 1; }));
    // Counted exactly: a row that has failed is not polled further and does not report its failure
    // twice.
    EXPECT_EQ(notices.count(QStringLiteral("Printer B: ") + tr(QStringLiteral("downFailed"))), 1);
    EXPECT_EQ(notices.count(QStringLiteral("Printer A: ") + tr(QStringLiteral("downSuccess"))), 1);
    // The restart belongs to a finished font. A printer whose progress was lost is left alone.
    EXPECT_EQ(resets("B"), 0);
    closeProgressDialog();
}

// Two printers, of which one fails part-way while the other finishes: each notice names its
// printer, the failed row stays where it stopped and says that it failed and why, and the run ends
// on its failures grouped by printer in the result dialog, not on the other printer's success.
TEST_P(AdvancedSetTest, APrinterFailingPartWayIsNamedMarkedInItsRowAndListedWhenTheRunEnds) {
    // `failure` and `notice` are kept apart because they can differ. When the printer itself gives
    // an error code, the row says downFailed, a colon and the code's text, while the notice has
    // the text alone. In the other cases both are just downFailed.
    struct Case {
        const char* name;
        std::vector<sim::ProcessStep> stepsOfB;
        std::function<void()> failB; // what befalls B once its row shows 33%
        QString failure; // what B's row says
        QString notice; // B's notice, after its name
    };
    const QString downFailed = tr(QStringLiteral("downFailed"));
    const QString inPrinter = error_text::errorCode(1001);
    // 500 steps at 20 ms each last some 10 seconds, so B cannot run out of steps before failB
    // strikes.
    const std::vector<sim::ProcessStep> stalled(500, sim::ProcessStep{"33", 702});
    const Case cases[] = {
        {"poll refused", stalled,
         [this] {
             sim.addFault(
                 sim::Fault{.kind = sim::Fault::Kind::Code, .funcname = "GetProcess", .printer = "B", .code = 1001});
         },
         downFailed, downFailed},
        {"unplugged", stalled, [this] { sim.updatePrinter("B", [](sim::Printer& p) { p.attached = false; }); },
         downFailed, downFailed},
        {"garbled poll", stalled,
         [this] {
             sim.addFault(sim::Fault{.kind = sim::Fault::Kind::Garbled, .funcname = "GetProcess", .printer = "B"});
         },
         downFailed, downFailed},
        {"failed in the printer",
         {{"33", 702}, {"33", 1001}},
         {},
         downFailed + QStringLiteral(": ") + inPrinter,
         inPrinter},
    };
    use({"A", "B"});
    AdvancedSetState state;
    watch(state);
    choose(state, Kind::font, QStringLiteral("font.bin"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The faults are added without a count, so one left over from the case before would fail B
        // from its first poll. Plugging B in again further down undoes the "unplugged" case in the
        // same way.
        sim.clearFaults();
        sim.updatePrinter("A", [](sim::Printer& p) { p.processSteps = {{"45", 702}, {"100", 0}}; });
        sim.updatePrinter("B", [&c](sim::Printer& p) {
            p.attached = true;
            p.processSteps = {c.stepsOfB.begin(), c.stepsOfB.end()};
        });
        notices.clear();
        test::await(state.download(static_cast<int>(Kind::font)));
        QPointer<DownloadProgressRun> run = state.progressRun();
        ASSERT_TRUE(run);
        int a = -1, b = -1;
        // The conditional picks the variable that is assigned to, so one pass finds both rows
        // whatever their order. -1 remains for a printer that has no row, and the next line
        // catches that.
        for (int i = 0; i < run->rows().size(); ++i) (run->rows()[i].name == QLatin1String("Printer A") ? a : b) = i;
        ASSERT_TRUE(a >= 0 && b >= 0);
        // The failure may strike only once 33 has been shown; otherwise the check that the row
        // stays where it stopped would have nothing to compare. In the last case the second
        // scripted step brings the failure without help.
        ASSERT_TRUE(settle([&] { return run->rows()[b].progressValue == 33; }));
        // Empty in the last case, and calling an empty std::function would throw.
        if (c.failB) c.failB();
        ASSERT_TRUE(settle([&] { return run->allRowsEnded(); }));

        // The order is left open, as A's success and B's failure come from separate polls. The
        // number is not: two wait tips and one result for each printer.
        EXPECT_THAT(notices, testing::UnorderedElementsAre(
                                 tr(QStringLiteral("AdvancedWaitTips")), tr(QStringLiteral("AdvancedWaitTips")),
                                 QStringLiteral("Printer A: ") + tr(QStringLiteral("downSuccess")),
                                 QStringLiteral("Printer B: ") + c.notice));
        // The failure does not reset the bar or push it to the end.
        EXPECT_EQ(run->rows()[b].progressValue, 33);
        EXPECT_EQ(run->rows()[b].failure, c.failure);
        EXPECT_TRUE(run->rows()[a].failure.isEmpty());
        EXPECT_EQ(state.progressList().value(b).failure, c.failure) << "the page's rows are the run's";
        // The progress dialog's rows show it.
        WidgetDialog* dialog = progressDialog();
        ASSERT_NE(dialog, nullptr);
        const QList<InsProgress*> shown = dialog->findChildren<InsProgress*>();
        ASSERT_EQ(shown.size(), 2);
        for (InsProgress* row : shown) {
            const bool failed = row->label() == QLatin1String("Printer B");
            EXPECT_EQ(row->value(), failed ? 33 : 100) << row->label().toStdString();
            EXPECT_EQ(row->failureText(), failed ? c.failure : QString()) << row->label().toStdString();
            auto* mark = row->findChild<QLabel*>(QStringLiteral("progressFailure"));
            ASSERT_NE(mark, nullptr);
            // Visibility is asked relative to the row, so the answer depends on the mark itself
            // and not on whether the window around it is on screen.
            EXPECT_EQ(mark->isVisibleTo(row), failed) << row->label().toStdString();
            EXPECT_EQ(mark->text(), row->failureText());
        }
        // The run ends on the result dialog of its failures, by printer.
        EXPECT_EQ(shownGroups(),
                  (QList<InfoGroupItem>{{QStringLiteral("Printer B"), {{tr(QStringLiteral("down")), c.failure}}}}));
        EXPECT_EQ(resets("B"), 0);
        // The result dialog lies on top of the progress dialog, so it is closed first.
        auto* alert = qobject_cast<AlertToast*>(nav.topDialog());
        ASSERT_NE(alert, nullptr);
        alert->closeButton()->click();
        QCoreApplication::processEvents();
        closeProgressDialog();
        // The run goes once its rows have ended and its dialog is closed. Waiting for that keeps
        // the cases, which share one state, from overlapping.
        ASSERT_TRUE(settle([&] { return !run; }));
    }
}

TEST_P(AdvancedSetTest, TheRestartReadsTheModelAfreshAndNeedsAHandle) {
    use({"A"});
    // Fetched while the printer is still connected and its model known, so that the last call
    // differs from the successful one in nothing but the missing configuration.
    const QString handle = HttpApi::printerIdMap().value(HttpApi::batchIdsList().first());
    // An empty handle ends the restart before any request is made.
    test::await(AdvancedSetState::restartPrinter(QString()));
    EXPECT_TRUE(sim.requests("WriteData").empty());
    test::await(AdvancedSetState::restartPrinter(handle));
    EXPECT_EQ(resets("A"), 1);
    // No model configuration any more (the session ended meanwhile): nothing is sent.
    system_config::resetForTests();
    test::await(AdvancedSetState::restartPrinter(handle));
    // Still the one restart from before: the configuration is read on each call, so a model that
    // has gone is noticed even though the handle is unchanged.
    EXPECT_EQ(resets("A"), 1);
}

TEST_P(AdvancedSetTest, ThePageIsTheShellsAdvancedEntry) {
    use({"A"});
    // 5 is the index of this page in the settings shell; showPage gives null if a page of another
    // type is found there.
    auto* page = showPage<AdvancedSet>(5);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->objectName(), QStringLiteral("page_advancedSet"));
}

// The suite is parameterised by the store's provider and runs with SQLite alone. Without an
// instantiation its TEST_P bodies would not run.
INSTANTIATE_TEST_SUITE_P(Store, AdvancedSetTest, testing::Values(PrismaProvider::sqlite), providerName);

// The same fixture under a second suite name, so that the screenshots can be selected or left out
// with a test filter.
class AdvancedSetScreenshots : public AdvancedSetTest {};

// The page with chosen files and its progress dialog in the middle of a download, in English,
// Chinese and Russian (the longest texts).
TEST_P(AdvancedSetScreenshots, AdvancedPageAndProgress) {
    use({"A", "B"});
    for (const QString& locale : {QStringLiteral("en_US"), QStringLiteral("zh_CN"), QStringLiteral("ru_RU")}) {
        SCOPED_TRACE(locale.toStdString());
        Translator::instance().setLocale(locale);
        // Leaves the advanced page for the first entry, so that the page shown next is drawn in
        // the new language.
        shell->state()->onTap(0);
        // Objects released with deleteLater normally wait for the event loop. Sending their events
        // here removes the old page at once, so that a search by type or name cannot find it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* page = showPage<AdvancedSet>(5);
        ASSERT_NE(page, nullptr);
        AdvancedSetState& state = *page->state();
        choose(state, Kind::printerFirmware, QStringLiteral("ML-420T_V2.2.0.bin"));
        choose(state, Kind::font, QStringLiteral("GB18030_24.bin"));
        // Lets the chosen paths reach their inputs before the picture is taken.
        QTest::qWait(20);
        EXPECT_TRUE(nav.grab().save(QStringLiteral("%1/advanced_settings_%2.png").arg(screenshotDir(), locale)));

        for (const char* printer : {"A", "B"})
            sim.updatePrinter(printer, [](sim::Printer& p) {
                // Eight polls at 45 hold both bars there for about 160 ms, long enough to take the
                // picture before the step to 100.
                p.processSteps = {{"45", 702}, {"45", 702}, {"45", 702}, {"45", 702}, {"45", 702},
                                  {"45", 702}, {"45", 702}, {"45", 702}, {"100", 0}};
            });
        test::await(state.download(static_cast<int>(Kind::printerFirmware)));
        QPointer<DownloadProgressRun> run = state.progressRun();
        ASSERT_TRUE(run);
        // Waits for both rows, so that the picture does not show one bar still at its start.
        ASSERT_TRUE(settle([&] { return run->rows()[0].progressValue == 45 && run->rows()[1].progressValue == 45; }));
        QCoreApplication::processEvents();
        EXPECT_TRUE(nav.grab().save(QStringLiteral("%1/advanced_progress_%2.png").arg(screenshotDir(), locale)));
        // Lets the run finish before the next language begins, as its polls would otherwise use up
        // the steps scripted for the next run.
        ASSERT_TRUE(settle([&] { return run->allRowsEnded(); }));
        closeProgressDialog();
    }
}

INSTANTIATE_TEST_SUITE_P(Store, AdvancedSetScreenshots, testing::Values(PrismaProvider::sqlite), providerName);

} // namespace
} // namespace molv::test
