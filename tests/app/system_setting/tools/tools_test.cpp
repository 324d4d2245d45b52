// The tools page against the simulator and a real store: stored files, a receipt printer's images,
// downloads with their progress run, and the instruction test.
#include "app/const/error_text.h"
#include "app/system_setting/download/download_progress_dialog.h"
#include "app/system_setting/download/download_progress_run.h"
#include "app/system_setting/download/download_session.h"
#include "app/system_setting/navigation/console_session.h"
#include "app/system_setting/navigation/system_parameter_navigation.h"
#include "app/system_setting/tools/tools.h"
#include "app/system_setting/tools/tools_state.h"
#include "app/tool/cache_utils.h"
#include "app/tool/codec/custom_instruction.h"
#include "app/tool/device/data_converter.h"
#include "app/widgets/controls/info_list.h"
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/dialog/alert_dialog.h"
#include "app/widgets/dialog/widget_dialog.h"
#include "platform/engine/platform_services.h"
#include "platform/engine/service_registry.h"
#include "tests/app/system_setting/console_fixture.h"
#include "tests/support/notice_log.h"
#include "tests/support/wait.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <algorithm>
#include <gmock/gmock.h>

namespace molv::test {
namespace {

// A file dialog that answers the paths it was given, one per opening.
class ScriptedFileDialog : public FileDialogService {
public:
    // Paths for the coming openings, taken from the front. An opening with no path left answers an
    // empty list, which the tests use as a dialog the user cancelled, so a test must queue a path
    // before the step that opens the dialog.
    QStringList answers;
    // `takeFirst` uses the path up, so two paths queued together serve two openings in that order.
    // The name filters and the multiple-choice flag are ignored: an answer holds at most one path.
    QCoro::Task<QStringList> openFiles(QStringList, bool) override {
        co_return answers.isEmpty() ? QStringList() : QStringList{answers.takeFirst()};
    }
    QCoro::Task<QString> saveFile(QString, QStringList) override { co_return QString(); }
};

// Common ground of the tests here. `use` connects simulated printers and makes a bare
// `ToolsState`, whose notices land in `notices`; tests that build a `Tools` page work on the
// page's own state instead, and read its messages from `toasts`. Both kinds of state share the
// static `ToolsState::dataText()`, which is why it is emptied around each test.
class ToolsTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        // A skip in the base's SetUp leaves that function alone, and this one would go on without
        // the check, on a fixture that was not prepared.
        if (IsSkipped()) return;
        auto& s = Settings::instance();
        // Polls come every 20 ms and the list is read again 1 ms after a download. The waits in
        // the tests are chosen against these two values: a 300 ms delay spans about fifteen polls,
        // and a 50 ms wait is well past the re-read. Changing them here changes what those tests
        // prove.
        s.setTimeoutMs(QLatin1String(DownloadProgressRun::kPollInterval), 20);
        s.setTimeoutMs(QLatin1String(ToolsState::kRereadDelay), 1);
        CacheUtils::init();
        ServiceRegistry::set<FileDialogService>(files);
        // The data text is static, so what one test typed or imported would still be there for the
        // next.
        ToolsState::dataText().clear();
    }
    // Undoes SetUp in reverse: the scripted dialog leaves the registry before the base takes down
    // what it set up, and the shared data text is emptied for whichever test runs next.
    void TearDown() override {
        ServiceRegistry::set<FileDialogService>(nullptr);
        ToolsState::dataText().clear();
        ConsoleTest::TearDown();
    }

    // A, with stored files; D, the receipt printer, with image keys.
    std::vector<sim::Printer> fleet() const override {
        sim::Printer a = usbPrinter("A", "ML-420T", "V2.1.4");
        a.files = {{"bitmaps", {"logo.bmp", "seal.png"}},
                   {"labels", {"shipping", "price"}},
                   {"autoform", {}},
                   {"fonts", {"simsun.ttf", "arial.ttf"}}};
        sim::Printer d = usbPrinter("D", "MR-80", "V1.0.9");
        // Images of D are two-digit keys and not file names, and D is given no entry in `files`.
        // The tests of image keys use this printer.
        d.nvGraphics = true;
        d.nvImages = {"05", "12"};
        return {a, usbPrinter("B", "ML-420T", "V2.1.5"), usbPrinter("C", "ML-420T"), d, usbPrinter("E", "ML-420T")};
    }

    // Connects and selects the printers, and takes the first one's model configuration.
    void use(std::initializer_list<const char*> ids) {
        load();
        tick(ids);
        test::await(list().connectDevice());
        system_config::getBatchPrinterConfig(HttpApi::batchIdsList(), HttpApi::printerAllList());
        state = std::make_unique<ToolsState>();
        // Watched before `initState`, so that anything reported during the initialisation is
        // caught as well.
        watch(*state);
        state->initState();
        // Forgets the requests made by connecting and initialising. Counts and indexes such as
        // `writes("A")[0]` in the tests therefore begin with the test's own first request.
        sim.clearRequests();
    }

    // Takes what the state reports, and what the progress runs it starts report, into `notices` in
    // the order they come, and opens a run's dialog, as the page does.
    void watch(ToolsState& s) {
        // `watching` is the context of the connection: when it is destroyed Qt drops the
        // connection, and the lambda no longer reaches `notices` through `this`.
        QObject::connect(s.reports(), &Reports::noticed, &watching,
                         [this](Reports::Kind, const QString& text) { notices << text; });
        QObject::connect(&s, &ToolsState::progressRunStarted, &watching, [this](DownloadProgressRun* run) {
            // The run is watched before its dialog opens, so a notice it gives from then on is not
            // missed.
            watchRun(run);
            showDownloadProgressDialog(run, nullptr);
        });
    }
    // Apart from `watch` because a test may start a run by itself with
    // `DownloadProgressRun::start`; such a run is not announced by a state, and its notices would
    // otherwise go unrecorded.
    void watchRun(DownloadProgressRun* run) {
        QObject::connect(run->reports(), &Reports::noticed, &watching,
                         [this](Reports::Kind, const QString& text) { notices << text; });
    }

    // Runs the event loop until the condition holds (at most 10 s, so a fault fails instead of hanging).
    static bool settle(const std::function<bool()>& done) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 10000) QTest::qWait(5);
        // Asked once more after the loop, so a condition that came true during the last wait still
        // counts.
        return done();
    }

    // The payloads sent to one printer, oldest first, as the spaced hex text the request carried,
    // for example "1b 40". A request without a "data" parameter still gives an entry, an empty
    // one, so the size is the number of requests. The indexes start again after
    // `sim.clearRequests()`.
    std::vector<std::string> writes(const std::string& id, const std::string& funcname = "WriteData") const {
        std::vector<std::string> out;
        for (const auto& r : sim.requests(funcname))
            if (r.printer == id) out.push_back(r.params.value("data", std::string()));
        return out;
    }
    // What the printer itself took in, joined over all its writes, while `writes` shows the
    // requests one by one.
    std::string raw(const std::string& id) const { return sim::toHex(sim.printer(id).received); }
    // Makes a file in the test's own directory and returns its path. The file is closed, and so
    // written out, when `f` goes out of scope at the return. Folders in the name must exist
    // already. A string literal passed as `bytes` ends at its first zero byte; data with zeros
    // needs a QByteArray with a given length.
    QString localFile(const QString& name, const QByteArray& bytes) {
        const QString path = dir.file(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

    // Shared with the service registry: the code under test finds it there, and a test adds its
    // answers through this pointer.
    std::shared_ptr<ScriptedFileDialog> files = std::make_shared<ScriptedFileDialog>();
    // Declared before `watching` on purpose: members are destroyed in reverse order, so this list
    // is still alive when the connections that append to it are cut.
    QStringList notices;
    QObject watching; // goes first, and with it the connections into `notices`
    std::unique_ptr<ToolsState> state;
};

// One printer first, then a second one added to the batch. The page is built anew for the second
// half, since the file section, the read button and the length field belong to a page made for a
// single printer. The two operations at the end are called directly on the state, which shows that
// the refusal sits there and not just in the hidden controls.
TEST_P(ToolsTest, TheKindsOfTheModelAreOfferedAndTheFilesSectionIsForOnePrinterOnly) {
    use({"A"});
    QStringList types;
    for (const SelItem& c : state->fileTypeChoices()) types << c.value.toString();
    EXPECT_EQ(types, (QStringList{QStringLiteral("图片"), QStringLiteral("模板"), QStringLiteral("自动模板"),
                                  QStringLiteral("字体下载")}));
    {
        Tools page;
        EXPECT_NE(page.findChild<QWidget*>(QStringLiteral("fileManagePanel")), nullptr);
        EXPECT_EQ(page.findChild<QWidget*>(QStringLiteral("imgPositionSelect")), nullptr) << "not a receipt printer";
    }
    // A stays ticked and connected, so the batch now holds two handles, as the assertion below
    // confirms before the page is built.
    tick({"B"});
    test::await(list().connectDevice());
    ASSERT_EQ(HttpApi::batchIdsList().size(), 2);
    Tools page;
    EXPECT_EQ(page.findChild<QWidget*>(QStringLiteral("fileManagePanel")), nullptr);
    EXPECT_EQ(page.findChild<QWidget*>(QStringLiteral("read")), nullptr);
    EXPECT_EQ(page.findChild<QWidget*>(QStringLiteral("dataLengthField")), nullptr);
    sim.clearRequests();
    test::await(page.state()->getListAll(QStringLiteral("labels")));
    test::await(page.state()->autoLabel());
    EXPECT_TRUE(sim.requests().empty()) << "file operations do nothing with two printers";
}

// Presses the real button twice. With no font chosen the press ends in a toast and no write; after
// the font, text and character set are given, the same button leads to a write to A.
// `textPrintInput` is checked in between, so a failure tells whether the input was gathered
// wrongly or the send went wrong.
TEST_P(ToolsTest, TheTextPrintButtonSendsTheChosenFontTextAndCharacterSet) {
    use({"A"});
    Tools page;
    test::await(page.state()->getListAll(QStringLiteral("fonts")));
    ASSERT_FALSE(page.state()->list(QStringLiteral("fonts")).isEmpty());
    // The page is drawn again on every change of its state: the button is looked up at each press.
    const auto send = [&page] { return page.findChild<InsButton*>(QStringLiteral("textPrintSend")); };
    ASSERT_NE(send(), nullptr);
    sim.clearRequests();
    send()->click(); // no font chosen yet: the first check refuses
    // The press starts work that ends later, so the toast is waited for. The check that nothing
    // was written comes after it, when the refusal is known to have happened.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts.isEmpty(); }, 5000));
    EXPECT_EQ(toasts.last(), molv::tr(QStringLiteral("noFontSelect")));
    EXPECT_TRUE(sim.requests("WriteData").empty());

    sim.updatePrinter("A", [](sim::Printer& p) { p.commandLanguage = 0; }); // it names ZPL when asked
    page.state()->select(QStringLiteral("fonts"), 0);
    // The setters stand in for the controls of the page. Each may cause the page to be drawn
    // again, which is why `send()` is called anew below and its earlier result is not kept.
    page.state()->setTestText(QStringLiteral("AB"));
    ASSERT_FALSE(page.state()->characterSetChoices().isEmpty());
    page.state()->setChosenCharacterSet(page.state()->characterSetChoices().at(0).value.toString());
    const text_print::TextPrintInput input = page.state()->textPrintInput();
    EXPECT_EQ(input.font, page.state()->list(QStringLiteral("fonts")).at(0));
    EXPECT_EQ(input.text, QStringLiteral("AB"));
    ASSERT_NE(send(), nullptr);
    send()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sim.requests("WriteData").empty(); }, 10000))
        << toasts.join(u'|').toStdString() << " " << input.charset.toStdString();
    EXPECT_EQ(sim.requests("WriteData")[0].printer, "A");
}

TEST_P(ToolsTest, ListingsFilterImagesAndAFailedListingKeepsTheList) {
    use({"A"});
    sim.updatePrinter("A", [](sim::Printer& p) {
        p.files["bitmaps"] = {"a.bmp", "B.PNG", "c.txt", "图.jpg", "x.JPG.bak"};
    });
    test::await(state->getListAll(QStringLiteral("bitmaps")));
    // Out of five names three stay. "c.txt" is no image, and "图.jpg" goes although its ending is
    // an image's, because of its non-ASCII name. "B.PNG" shows that case does not matter, and
    // "x.JPG.bak" that the extension may stand inside the name and need not end it.
    EXPECT_EQ(state->list(QStringLiteral("bitmaps")),
              (QStringList{QStringLiteral("a.bmp"), QStringLiteral("B.PNG"), QStringLiteral("x.JPG.bak")}));
    ASSERT_EQ(sim.requests("ReadDataExist").size(), 1u);
    EXPECT_EQ(sim.requests("ReadDataExist")[0].params.value("trytime", 0), 1);
    state->select(QStringLiteral("bitmaps"), 1);

    // One refused reply for the listing command. The list of three and the selected index 1 must
    // survive it, and the user gets one notice; a failure must not look like a printer without
    // images.
    sim.addFault(sim::Fault{.kind = sim::Fault::Kind::Code,
                            .funcname = "WriteAndReadData_Value_Key",
                            .printer = "A",
                            .count = 1,
                            .code = -308,
                            .msg = "bad"});
    test::await(state->getListAll(QStringLiteral("bitmaps")));
    EXPECT_EQ(state->list(QStringLiteral("bitmaps")).size(), 3);
    EXPECT_EQ(state->selection(QStringLiteral("bitmaps")), 1);
    EXPECT_EQ(notices.size(), 1);

    // The counterpart of the failure above: a listing that succeeds with no names does empty the
    // list, and the selection goes back to -1 because index 1 no longer points at anything.
    sim.updatePrinter("A", [](sim::Printer& p) { p.files["bitmaps"].clear(); });
    test::await(state->getListAll(QStringLiteral("bitmaps")));
    EXPECT_TRUE(state->list(QStringLiteral("bitmaps")).isEmpty());
    EXPECT_EQ(state->selection(QStringLiteral("bitmaps")), -1);
}

// Two ways to bring a list up to date after a delete. Fonts are taken out of the local list
// without asking the printer, so the test finds no listing request; labels are listed again once
// the deletes are done. Both end with an empty list, and the counted requests tell the two ways
// apart.
TEST_P(ToolsTest, DeletingFontsDropsThemLocallyAndTemplatesAreReadAgain) {
    use({"A"});
    test::await(state->getListAll(QStringLiteral("fonts")));
    test::await(state->deleteSelect(QStringLiteral("fonts")));
    EXPECT_EQ(notices.value(0), tr(QStringLiteral("noFileSelect")));
    // Index 1 is arial.ttf, the last of two. After its removal index 1 lies past the end of the
    // list, so nothing is selected, and no other font slips into the selection.
    state->select(QStringLiteral("fonts"), 1);
    test::await(state->deleteSelect(QStringLiteral("fonts")));
    EXPECT_EQ(state->list(QStringLiteral("fonts")), QStringList{QStringLiteral("simsun.ttf")});
    EXPECT_FALSE(state->selectedName(QStringLiteral("fonts"))) << "the last entry went: no selection";
    sim.clearRequests();
    test::await(state->deleteAll(QStringLiteral("fonts")));
    EXPECT_TRUE(state->list(QStringLiteral("fonts")).isEmpty());
    // One write, because a single font was left after the delete above.
    EXPECT_EQ(writes("A").size(), 1u);
    EXPECT_TRUE(sim.requests("WriteAndReadData_Value_Key").empty()) << "fonts are not read again";

    test::await(state->getListAll(QStringLiteral("labels")));
    sim.clearRequests();
    test::await(state->deleteAll(QStringLiteral("labels")));
    // Two stored labels give two delete writes and two `WriteAndReadDataEOF` requests, but a
    // single listing at the end: the list is read once for the whole operation and not after each
    // name.
    EXPECT_EQ(writes("A").size(), 2u);
    EXPECT_EQ(sim.requests("WriteAndReadDataEOF").size(), 2u);
    EXPECT_EQ(sim.requests("WriteAndReadData_Value_Key").size(), 1u);
    EXPECT_TRUE(state->list(QStringLiteral("labels")).isEmpty());
    EXPECT_TRUE(sim.printer("A").files.at("labels").empty());
}

// Works through list, print, delete one and delete all on D, comparing the exact bytes sent. These
// results are waited for with `settle` after the awaits, so the test does not count on the list or
// the writes being there when the task returns.
TEST_P(ToolsTest, AReceiptPrintersImagesAreNvGraphicsKeys) {
    use({"D"});
    EXPECT_TRUE(state->checkPrintIsPos(QStringLiteral("图片")));
    state->setChosenFileType(QStringLiteral("图片"));
    {
        Tools page;
        // The page has a state of its own, so the kind chosen on the fixture's `state` does not
        // reach it and has to be set again.
        page.state()->setChosenFileType(QStringLiteral("图片"));
        // Built at once, so that the position selector can be looked for without running the event
        // loop first.
        page.build();
        EXPECT_NE(page.findChild<QWidget*>(QStringLiteral("imgPositionSelect")), nullptr);
    }
    test::await(state->getListAll(QStringLiteral("bitmaps")));
    ASSERT_TRUE(settle([&] { return state->list(QStringLiteral("bitmaps")).size() == 2; }));
    EXPECT_EQ(state->list(QStringLiteral("bitmaps")), (QStringList{QStringLiteral("05"), QStringLiteral("12")}));

    state->select(QStringLiteral("bitmaps"), 0);
    state->setImagePosition(tools_rules::ImagePosition::centre);
    sim.clearRequests();
    test::await(state->printSelect(QStringLiteral("bitmaps")));
    ASSERT_TRUE(settle([&] { return !writes("D").empty(); }));
    // The chosen key "05" travels as its two ASCII digits, 30 35. Comparing the whole payload also
    // fixes what is sent around the key for a centred image.
    EXPECT_EQ(writes("D")[0], "1b 61 31 1d 28 4c 06 00 30 45 30 35 01 01 0d 0a 1d 56 42 00");

    state->select(QStringLiteral("bitmaps"), 1);
    test::await(state->deleteSelect(QStringLiteral("bitmaps")));
    ASSERT_TRUE(settle([&] { return state->list(QStringLiteral("bitmaps")) == QStringList{QStringLiteral("05")}; }));
    // Index 1, since the requests were last cleared before the print: the print is entry 0, this
    // delete entry 1 and the delete of all images entry 2. The key "12" appears at the end as 31
    // 32. A clear put in between would shift these indexes.
    EXPECT_EQ(writes("D")[1], "1d 28 4c 04 00 30 42 31 32");

    test::await(state->deleteAll(QStringLiteral("bitmaps")));
    ASSERT_TRUE(settle([&] { return state->list(QStringLiteral("bitmaps")).isEmpty(); }));
    EXPECT_EQ(writes("D")[2], "1d 28 4c 05 00 30 41 43 4c 52");

    // A key that is not two decimal digits is never sent (it would address another key).
    sim.updatePrinter("D", [](sim::Printer& p) { p.nvImages = {"ab"}; });
    test::await(state->getListAll(QStringLiteral("bitmaps")));
    ASSERT_TRUE(settle([&] { return state->list(QStringLiteral("bitmaps")).size() == 1; }));
    state->select(QStringLiteral("bitmaps"), 0);
    sim.clearRequests();
    notices.clear();
    test::await(state->printSelect(QStringLiteral("bitmaps")));
    test::await(state->deleteSelect(QStringLiteral("bitmaps")));
    // That nothing is sent cannot be waited for as an event, so the test gives a late write 20 ms
    // to show up before it looks.
    QTest::qWait(20);
    EXPECT_TRUE(writes("D").empty());
    // Two entries: the print and the delete are each refused with a notice of their own.
    EXPECT_EQ(notices, (QStringList{tr(QStringLiteral("imageKeyInvalid")), tr(QStringLiteral("imageKeyInvalid"))}));
}

// Follows one download from the first refusal to the re-read list. Without a file type, then
// without a file, the state answers with a notice; with both it sends one `FileDownLoad`, starts a
// run that polls, and after the run reads the labels, where the new file shows up.
TEST_P(ToolsTest, ATemplateDownloadIsFollowedToItsEndAndTheListIsReadAgain) {
    use({"A"});
    test::await(state->downFileManage());
    EXPECT_EQ(notices.value(0), tr(QStringLiteral("chooseFileType")));
    state->setChosenFileType(QStringLiteral("模板"));
    test::await(state->downFileManage());
    EXPECT_EQ(notices.value(1), tr(QStringLiteral("chooseFile")));

    files->answers << localFile(QStringLiteral("box.prn"), "^XA^XZ");
    test::await(state->chooseFileType());
    // Answers for the coming polls, used one after the other. Here 10 and 55 with code 702 keep
    // the run going, and 100 with code 0 ends it well, so three `GetProcess` requests are expected
    // below.
    sim.updatePrinter("A", [](sim::Printer& p) { p.processSteps = {{"10", 702}, {"55", 702}, {"100", 0}}; });
    notices.clear();
    test::await(state->downFileManage());
    ASSERT_EQ(sim.requests("FileDownLoad").size(), 1u);
    const nlohmann::ordered_json params = sim.requests("FileDownLoad")[0].params;
    EXPECT_EQ(params.value("method", std::string()), "diy");
    EXPECT_EQ(params.value("type", std::string()), "template");
    EXPECT_EQ(params.value("pre_method", 0), 2);
    EXPECT_EQ(params.value("download_method", 0), 4);
    EXPECT_EQ(params.value("packagesize", 0), 512);
    EXPECT_EQ(params.value("bin_param", std::string()), "template");
    ASSERT_TRUE(state->progressRun());
    QList<double> seen;
    // Connected straight after the await, before the event loop runs again, so the first poll's
    // result is still to come and `seen` gets all three values. The run is captured as a pointer,
    // and the signal comes from the run itself, so it is alive whenever the lambda is called.
    QObject::connect(state->progressRun(), &DownloadProgressRun::rowChanged, state.get(),
                     [&, run = state->progressRun()](int row) { seen << run->rows()[row].progressValue; });
    // The file's appearance in the list comes last in the chain of polls, end of the run and
    // re-read. Waiting for it means the checks below see the finished state.
    ASSERT_TRUE(settle([&] { return state->list(QStringLiteral("labels")).contains(QStringLiteral("box.prn")); }));
    EXPECT_EQ(seen, (QList<double>{10, 55, 100}));
    EXPECT_EQ(notices.count(QStringLiteral("Printer A: ") + tr(QStringLiteral("downSuccess"))), 1);
    EXPECT_EQ(sim.requests("GetProcess").size(), 3u);
    EXPECT_FALSE(nav.findChild<QWidget*>(QStringLiteral("downloadProgressDialog"))) << "the dialog closed";
}

// A download whose poll is refused part-way: the notice names the printer, and once the progress
// dialog has closed the result dialog says which printer failed and why.
TEST_P(ToolsTest, ADownloadRefusedPartWayIsToldByNameAndEndsOnItsFailure) {
    use({"A"});
    state->setChosenFileType(QStringLiteral("模板"));
    files->answers << localFile(QStringLiteral("box.prn"), "^XA^XZ");
    test::await(state->chooseFileType());
    // Five hundred equal steps at 20 ms would last about ten seconds, so the run cannot come to
    // its end by itself before the fault is added.
    sim.updatePrinter("A", [](sim::Printer& p) { p.processSteps.assign(500, sim::ProcessStep{"20", 702}); });
    test::await(state->downFileManage());
    // A QPointer turns null when its object is destroyed. The tests use this as the sign that a
    // run is over, so `settle` on `!run` waits for the end without touching a deleted object.
    QPointer<DownloadProgressRun> run = state->progressRun();
    ASSERT_TRUE(run);
    ASSERT_TRUE(settle([&] { return run->rows()[0].progressValue == 20; }));
    sim.addFault(sim::Fault{.kind = sim::Fault::Kind::Code, .funcname = "GetProcess", .printer = "A", .code = 1001});
    ASSERT_TRUE(settle([&] { return !run; }));
    const QString failed = tr(QStringLiteral("downFailed"));
    EXPECT_EQ(notices, QStringList{QStringLiteral("Printer A: ") + failed});
    // The rows in the state outlive the run: the run is gone here, yet the failure can still be
    // read from them.
    EXPECT_EQ(state->progressList().value(0).failure, failed);
    EXPECT_FALSE(nav.findChild<QWidget*>(QStringLiteral("downloadProgressDialog"))) << "the progress dialog closed";
    EXPECT_EQ(shownGroups(),
              (QList<InfoGroupItem>{{QStringLiteral("Printer A"), {{tr(QStringLiteral("down")), failed}}}}));
    // Closes the result dialog if it is the one on top, so that it is not left open when the test
    // ends.
    if (auto* alert = qobject_cast<AlertToast*>(nav.topDialog())) alert->closeButton()->click();
}

TEST_P(ToolsTest, TheProgressDialogsBodyMeetsItsTitleBarAndEscapeLeavesItOpen) {
    use({"A"});
    state->setChosenFileType(QStringLiteral("模板"));
    files->answers << localFile(QStringLiteral("box.prn"), "^XA^XZ");
    test::await(state->chooseFileType());
    // Many polls before the end: the dialog is still open when it is looked at.
    sim.updatePrinter("A", [](sim::Printer& p) {
        // Steps 1 to 49, then 100: fifty polls at 20 ms, about a second in which to measure the
        // dialog.
        for (int i = 1; i < 50; ++i) p.processSteps.push_back({std::to_string(i), 702});
        p.processSteps.push_back({"100", 0});
    });
    test::await(state->downFileManage());
    QCoreApplication::processEvents();
    auto* dialog = nav.findChild<WidgetDialog*>(QStringLiteral("downloadProgressDialog"));
    ASSERT_NE(dialog, nullptr);
    const QRect bar = dialog->findChild<QFrame*>(QStringLiteral("dialogTitleBar"))->geometry();
    const QRect body = dialog->contentPanel()->geometry();
    EXPECT_EQ(body.left(), bar.left());
    EXPECT_EQ(body.width(), bar.width());
    // QRect's `bottom()` is the last row inside the rectangle, top + height - 1, so the row
    // directly beneath the bar is `bottom() + 1`. With a bar at 0 and 40 high, bottom is 39 and
    // the body starts at 40.
    EXPECT_EQ(body.top(), bar.bottom() + 1);
    EXPECT_EQ(dialog->width(), nav.width() / 2);
    // Its close asks the run, which refuses while files download: Escape does not close it.
    QTest::keyClick(dialog->contentPanel(), Qt::Key_Escape);
    EXPECT_TRUE(nav.findChild<WidgetDialog*>(QStringLiteral("downloadProgressDialog")));
    QPointer<DownloadProgressRun> run = state->progressRun();
    // The run is followed to its end, so no poll is left over when the fixture is taken down.
    ASSERT_TRUE(settle([&] { return !run; }));
}

// Two checks of the run's timing. A reply held for 300 ms spans about fifteen ticks of 20 ms, yet
// one poll is counted and the success is told once. The second half calls the static step that
// follows a run, without a page, and looks at what it still does.
TEST_P(ToolsTest, ADelayedPollIsNotRepeatedAndTheRunEndsOnceBeforeTheRestart) {
    use({"A"});
    state->setChosenFileType(QStringLiteral("模板"));
    files->answers << localFile(QStringLiteral("box.prn"), "^XA^XZ");
    test::await(state->chooseFileType());
    sim.updatePrinter("A", [](sim::Printer& p) { p.processSteps = {{"100", 0}}; });
    // The first poll's reply comes only after many ticks.
    sim.addFault(sim::Fault{
        .kind = sim::Fault::Kind::Delay, .funcname = "GetProcess", .printer = "A", .count = 1, .delayMs = 300});
    test::await(state->downFileManage());
    QPointer<DownloadProgressRun> run = state->progressRun();
    ASSERT_TRUE(run);
    ASSERT_TRUE(settle([&] { return !run; }));
    EXPECT_EQ(sim.requests("GetProcess").size(), 1u) << "a tick while a poll waits starts no other";
    EXPECT_EQ(notices.count(QStringLiteral("Printer A: ") + tr(QStringLiteral("downSuccess"))), 1);
    ASSERT_TRUE(settle([&] { return state->list(QStringLiteral("labels")).contains(QStringLiteral("box.prn")); }));

    // The end of a run restarts the run's printers that still have a handle, after the re-read,
    // also when the page went.
    sim.clearRequests();
    QList<qint64> ids = HttpApi::batchIdsList();
    ids << 9999; // no handle
    // The empty second argument stands for a page that is gone: the labels are not listed, but the
    // restart still goes out. Of the two handles, 9999 belongs to no printer and is passed over,
    // which leaves the one write to A with the reset command.
    test::await(ToolsState::getALlAndRestart(
        ToolsState::AfterDownload{QStringLiteral("TemplateDownloadParam"), QStringLiteral("labels"), true, ids}, {}));
    EXPECT_TRUE(sim.requests("WriteAndReadData_Value_Key").empty()) << "no page: no re-read";
    ASSERT_EQ(writes("A").size(), 1u);
    EXPECT_EQ(QString::fromStdString(writes("A")[0]), custom_instruction::doCommand(QStringLiteral("reset_printer")));
}

TEST_P(ToolsTest, ProgressRowsEndOnTheirOwnOutcomeAndTheCloseControlWaitsForTheRunningRows) {
    // One row's story: the replies to its polls, or a refused poll if `noReply` is set, then the
    // outcome passed to `rowEnded` and the notices expected in order.
    struct Case {
        std::vector<sim::ProcessStep> steps;
        bool noReply;
        DownloadProgressRun::Outcome outcome;
        QStringList notices; // the row's, then, after a failure, the run's end, when nobody shows the failures
    };
    const QString a = QStringLiteral("Printer A: ");
    const QString failed = a + tr(QStringLiteral("downFailed"));
    // In the first case code -7102 at 40 does not end the row; the next poll brings 100 with code
    // 0, a success. In the second, code 0 arrives at 80, before the end, and counts as an error
    // told with that code's text. In the third the poll itself is refused, which gives `failed`.
    // Both failures are followed by the run's own closing notice.
    const Case cases[] = {
        {{{"40", -7102}, {"100", 0}},
         false,
         DownloadProgressRun::Outcome::success,
         {a + tr(QStringLiteral("downSuccess"))}},
        {{{"80", 0}}, false, DownloadProgressRun::Outcome::error, {a + error_text::errorCode(0), failed}},
        {{}, true, DownloadProgressRun::Outcome::failed, {failed, failed}},
    };
    use({"A"});
    for (const Case& c : cases) {
        sim.updatePrinter("A", [&](sim::Printer& p) { p.processSteps = {c.steps.begin(), c.steps.end()}; });
        if (c.noReply)
            sim.addFault(sim::Fault{.kind = sim::Fault::Kind::Code,
                                    .funcname = "GetProcess",
                                    .printer = "A",
                                    .count = 1,
                                    .code = -1,
                                    .msg = "x"});
        notices.clear();
        // Fresh for each case. An empty optional after the run would mean that `rowEnded` was not
        // called, which the comparison with the expected outcome also catches.
        std::optional<DownloadProgressRun::Outcome> outcome;
        int allEnded = 0;
        ProgressFile row;
        row.name = QStringLiteral("Printer A");
        // The batch holds handles, whereas a row names its printer by id, so the id is looked up
        // from the handle.
        row.printerId = HttpApi::printerIdMap().value(HttpApi::batchIdsList().first());
        DownloadProgressRun::Hooks hooks;
        hooks.rowEnded = [&](int, const ProgressFile&, DownloadProgressRun::Outcome o) { outcome = o; };
        hooks.allEnded = [&] { ++allEnded; };
        hooks.mayClose = [](const QList<ProgressFile>& rows) { return !rows[0].inProgress; };
        QPointer<DownloadProgressRun> run = DownloadProgressRun::start({row}, hooks);
        watchRun(run);
        // No dialog is opened in this test, so it tells the run itself that one is shown.
        run->dialogShown();
        ASSERT_TRUE(settle([&] { return !run; }));
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(allEnded, 1);
        EXPECT_EQ(notices, c.notices);
    }
    // A row in progress keeps the dialog open.
    sim.updatePrinter("A", [](sim::Printer& p) { p.processSteps = {{"10", 702}, {"20", 702}, {"100", 0}}; });
    ProgressFile row;
    row.printerId = HttpApi::printerIdMap().value(HttpApi::batchIdsList().first());
    DownloadProgressRun::Hooks hooks;
    int closed = 0;
    hooks.mayClose = [](const QList<ProgressFile>& rows) { return !rows[0].inProgress; };
    hooks.closed = [&] { ++closed; };
    QPointer<DownloadProgressRun> run = DownloadProgressRun::start({row}, hooks);
    run->dialogShown();
    // Waits until the row has really started; before that `inProgress` is false, `mayClose` would
    // agree, and the refusal below would not be tested.
    ASSERT_TRUE(settle([&] { return run && run->rows()[0].inProgress; }));
    // `mayClose` answers false while the row runs, so the request changes nothing: `closed` is not
    // called and the dialog counts as open. The run then goes on to its normal end.
    run->requestClose();
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(run->dialogOpen());
    ASSERT_TRUE(settle([&] { return !run; }));
}

// The file is removed between the choice and the download, so the path is known but there is
// nothing to copy. The failure is told under the printer's name, no `FileDownLoad` goes out and no
// run is started.
TEST_P(ToolsTest, ADownloadWhoseFileCannotBeCopiedSendsNothing) {
    use({"A"});
    state->setChosenFileType(QStringLiteral("模板"));
    const QString path = localFile(QStringLiteral("gone.prn"), "x");
    files->answers << path;
    test::await(state->chooseFileType());
    QFile::remove(path);
    test::await(state->downFileManage());
    EXPECT_TRUE(sim.requests("FileDownLoad").empty());
    EXPECT_EQ(notices.value(0), QStringLiteral("Printer A: ") + tr(QStringLiteral("downFailed")));
    EXPECT_FALSE(state->progressRun());
}

TEST_P(ToolsTest, ChoosingAFileRefusesANonAsciiNameOnly) {
    use({"A"});
    // `localFile` creates files and no folders, so the folder is made first.
    QDir().mkpath(dir.file(QStringLiteral("标签")));
    const QString chinese = localFile(QStringLiteral("标签/图.prn"), "x");
    const QString inFolder = localFile(QStringLiteral("标签/box.prn"), "x");
    // Two answers for three openings: the Chinese file name is refused, the ASCII name in a
    // Chinese folder is taken, and the third opening finds no answer, which acts as a cancel and
    // keeps the earlier choice. `isBusy` is checked after the refusal and the cancel because the
    // panel would stay blocked if either left it set.
    files->answers << chinese << inFolder;
    test::await(state->chooseFileType());
    EXPECT_EQ(notices.value(0), tr(QStringLiteral("chooseFileNameError")));
    EXPECT_TRUE(state->chosenFilePath().isEmpty());
    EXPECT_FALSE(state->isBusy());
    test::await(state->chooseFileType());
    EXPECT_EQ(state->chosenFilePath(), inFolder);
    test::await(state->chooseFileType()); // cancelled
    EXPECT_EQ(state->chosenFilePath(), inFolder);
    EXPECT_FALSE(state->isBusy());
}

// Takes one state through the send formats: hex, hex that is refused, text, and then send and
// receive. The writes add up through the test since the requests are not cleared, so the text
// payload is entry 1.
TEST_P(ToolsTest, SendsHexAndTextPayloads) {
    use({"A"});
    ToolsState::dataText() = QStringLiteral("1b 40");
    test::await(state->sendCommand());
    ASSERT_TRUE(settle([&] { return !state->isBusy(); }));
    ASSERT_EQ(writes("A").size(), 1u);
    EXPECT_EQ(writes("A")[0], "1b 40");
    // The number sent along counts bytes and not characters: "1b 40" has five characters and gives
    // 2.
    EXPECT_EQ(sim.requests("WriteData")[0].params.value("num", 0), 2);

    // The same bytes without the space are refused with a notice, and the number of writes stays
    // at 1.
    ToolsState::dataText() = QStringLiteral("1b40");
    notices.clear();
    test::await(state->sendCommand());
    EXPECT_EQ(notices, QStringList{tr(QStringLiteral("hexInputError"))});
    EXPECT_EQ(writes("A").size(), 1u);

    state->setSendFormat(1);
    ToolsState::dataText() = QStringLiteral("AB");
    test::await(state->sendCommand());
    // Two notices since the last clear: the refused hex input above and the result of this send.
    ASSERT_TRUE(settle([&] { return notices.size() == 2; }));
    EXPECT_EQ(writes("A")[1], "41 42");
    EXPECT_EQ(raw("A"), "1b 40 41 42");

    // Send and receive: the answer's bytes are counted.
    state->setSendFormat(2);
    state->setSendReceive(true);
    ToolsState::dataText() = custom_instruction::getVal(QStringLiteral("dpi"));
    notices.clear();
    test::await(state->sendCommand());
    ASSERT_TRUE(settle([&] { return !notices.isEmpty(); }));
    EXPECT_EQ(state->receivedText(), QStringLiteral("32 30 33 00"));
    // The count in the notice is that of the received bytes: "32 30 33 00" is four.
    EXPECT_EQ(notices[0], tr(QStringLiteral("sendReceive")) + QStringLiteral("：4"));
}

// Follows the repeat timer with two printers. The count goes up by one for each write, so a
// complete firing adds two, and an odd count at rest would mean a batch was cut in half by the
// stop.
TEST_P(ToolsTest, ALoopCountsOneFiringPerPrinterBatchAndStopLetsTheBatchFinish) {
    use({"A", "B"});
    ToolsState::dataText() = QStringLiteral("1b 40");
    state->setLoopSend(true);
    state->setIntervalText(QStringLiteral("0"));
    test::await(state->sendCommand());
    EXPECT_EQ(notices.value(0), tr(QStringLiteral("intervalTooShort")));
    EXPECT_FALSE(state->hasRepeatTimer());

    state->setIntervalText(QStringLiteral("150"));
    state->setClearAfterSend(true);
    // Off when the loop starts, so the data stays in place and each firing has something to send.
    state->setClearAfterSend(false);
    test::await(state->sendCommand());
    ASSERT_TRUE(state->hasRepeatTimer());
    ASSERT_TRUE(settle([&] { return state->sentCount() >= 4; }));
    // Hold the next batch's writes, stop while they are in flight: the batch completes.
    sim.addFault(sim::Fault{
        .kind = sim::Fault::Kind::Delay, .funcname = "WriteData", .printer = "", .count = 2, .delayMs = 200});
    const int before = static_cast<int>(sim.requests("WriteData").size());
    // Both requests of the held batch have reached the simulator, while their replies wait 200 ms.
    // A stop at this point falls in the middle of a batch. `before` is taken after the fault is
    // added, so it is the held pair that is waited for.
    ASSERT_TRUE(settle([&] { return static_cast<int>(sim.requests("WriteData").size()) >= before + 2; }));
    state->stopCommand();
    EXPECT_FALSE(state->isLooping());
    ASSERT_TRUE(settle([&] { return state->sentCount() % 2 == 0 && state->sentCount() >= 6; }));
    // Longer than the 200 ms hold and a 150 ms interval together, so a late reply would have
    // changed the count by now.
    QTest::qWait(400);
    EXPECT_EQ(state->sentCount() % 2, 0) << "each firing wrote to both printers";
    EXPECT_EQ(writes("A").size(), writes("B").size());
}

TEST_P(ToolsTest, ImportsTextWithLfAndKeepsTheDataOnAMalformedFile) {
    use({"A"});
    state->setSendFormat(1);
    // The line ends CR LF become LF on import: eight bytes in the file, six characters in the
    // data.
    files->answers << localFile(QStringLiteral("a.txt"), "AB\r\nCD\r\n");
    test::await(state->importFile());
    EXPECT_EQ(ToolsState::dataText(), QStringLiteral("AB\nCD\n"));
    // 0xFF cannot occur in UTF-8, so the file is no valid text. Data and shown path must both stay
    // those of a.txt, so that they still belong together.
    files->answers << localFile(QStringLiteral("bad.txt"), "A\xFF\xFF");
    test::await(state->importFile());
    EXPECT_EQ(ToolsState::dataText(), QStringLiteral("AB\nCD\n"));
    EXPECT_TRUE(state->filePath().endsWith(QStringLiteral("a.txt")));
    // One byte over the limit. A file of exactly `kMaxImportBytes` is accepted, as the tests with
    // a large file show.
    files->answers << localFile(QStringLiteral("big.bin"), QByteArray(ToolsState::kMaxImportBytes + 1, 'x'));
    test::await(state->importFile());
    EXPECT_EQ(notices.value(0), tr(QStringLiteral("importTooLarge")));
    EXPECT_FALSE(state->isBusy());
    // In this format an import turns the file's bytes into spaced hex, so two bytes become "1b
    // 40".
    state->setSendFormat(2);
    files->answers << localFile(QStringLiteral("b.bin"), "\x1b\x40");
    test::await(state->importFile());
    EXPECT_EQ(ToolsState::dataText(), QStringLiteral("1b 40"));
}

// Index 1 is arial.ttf when the delete starts. While it waits, the list is read again as arial,
// simsun, x, where index 1 is simsun.ttf. Removing by index would drop the wrong font; by name,
// simsun.ttf and x.ttf are left, the same as at the printer.
TEST_P(ToolsTest, DeletingTheChosenFontRemovesItByNameWhenTheListWasReadMeanwhile) {
    use({"A"});
    test::await(state->getListAll(QStringLiteral("fonts")));
    ASSERT_EQ(state->list(QStringLiteral("fonts")),
              (QStringList{QStringLiteral("simsun.ttf"), QStringLiteral("arial.ttf")}));
    state->select(QStringLiteral("fonts"), 1);
    sim.updatePrinter("A", [](sim::Printer& p) { p.files["fonts"] = {"arial.ttf", "simsun.ttf", "x.ttf"}; });
    // The delete waits at the printer while the list is read again in another order.
    sim.addFault(sim::Fault{
        .kind = sim::Fault::Kind::Delay, .funcname = "WriteData", .printer = "A", .count = 1, .delayMs = 300});
    // A QCoro task starts running when it is called, so the delete is on its way although nobody
    // awaits it yet. The next line waits until its write has been sent, which makes sure that the
    // new listing falls within the 300 ms hold.
    QCoro::Task<void> deleting = state->deleteSelect(QStringLiteral("fonts"));
    MOLV_WAIT_UNTIL(!sim.requests("WriteData").empty());
    test::await(state->getListAll(QStringLiteral("fonts")));
    // A task can be moved but not copied, hence the move. Awaiting it here also keeps it from
    // outliving the local data of the test.
    test::await(std::move(deleting));
    EXPECT_EQ(state->list(QStringLiteral("fonts")),
              (QStringList{QStringLiteral("simsun.ttf"), QStringLiteral("x.ttf")}));
    EXPECT_EQ(sim.printer("A").files.at("fonts"), (std::vector<std::string>{"simsun.ttf", "x.ttf"}));
}

TEST_P(ToolsTest, StoredNamesThatWouldEndTheirArgumentAreNotSent) {
    // A name that ends its quote and adds a command of its own once the command is decoded.
    const std::string injected = "a\"&#013;&#010;&#027;&#028;& V1 do \"reset_printer";
    // `list` names the kind of file the stored name is put under, and `print` chooses between
    // printing and deleting, so both operations are covered.
    struct Case {
        const char* name;
        std::string stored;
        const char* list;
        bool print;
    };
    const Case cases[] = {
        {"a quote, deleted", injected, "fonts", false},
        {"a quote, printed", injected, "labels", true},
        {"a named reference", "a&quot;b", "labels", false},
        {"a control character", "a\tb", "autoform", true},
    };
    use({"A"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString list = QLatin1String(c.list);
        sim.updatePrinter("A", [&](sim::Printer& p) { p.files[c.list] = {c.stored}; });
        test::await(state->getListAll(list));
        // The odd name is listed unchanged; the refusal comes when it would be put into a command.
        ASSERT_EQ(state->list(list), QStringList{QString::fromStdString(c.stored)});
        state->select(list, 0);
        sim.clearRequests();
        notices.clear();
        if (c.print)
            test::await(state->printSelect(list));
        else
            test::await(state->deleteSelect(list));
        EXPECT_TRUE(writes("A").empty());
        const tools_rules::FileKind* kind = tools_rules::kindByList(list);
        // The notice begins with the translated name of the file's kind, which is looked up by the
        // list name, and not with the stored name.
        EXPECT_EQ(notices,
                  QStringList{tr(kind->key) + QStringLiteral(": ") + tr(QStringLiteral("commandValueRefused"))});
        EXPECT_EQ(state->list(list).size(), 1);
    }
    // Delete all sends the names it can and keeps the others in the list of fonts.
    sim.updatePrinter("A", [&](sim::Printer& p) { p.files["fonts"] = {"ok.ttf", injected}; });
    test::await(state->getListAll(QStringLiteral("fonts")));
    sim.clearRequests();
    notices.clear();
    // One name can be sent and one cannot: a single write for ok.ttf, a single notice for the
    // other. The refused name stays in the list because it is still stored at the printer.
    test::await(state->deleteAll(QStringLiteral("fonts")));
    ASSERT_EQ(writes("A").size(), 1u);
    EXPECT_EQ(QString::fromStdString(writes("A")[0]),
              custom_instruction::doSpecialCommand(QStringLiteral("delete"), QStringLiteral("fonts"),
                                                   QStringLiteral("ok.ttf")));
    EXPECT_EQ(state->list(QStringLiteral("fonts")), QStringList{QString::fromStdString(injected)});
    EXPECT_EQ(notices.size(), 1);
}

// Runs a complete download for each value of the flag. JSON keeps true, 1 and "true" apart, and a
// restart may follow just the first of them; the number and the text must not be converted.
TEST_P(ToolsTest, OnlyABooleanIsRestartRestartsThePrintersAfterADownload) {
    struct Case {
        const char* name;
        nlohmann::ordered_json isRestart;
        bool restarts;
    };
    const Case cases[] = {
        {"true", true, true},
        {"the number 1", 1, false},
        {"the text true", "true", false},
        {"false", false, false},
    };
    // The model documents beside the program, with the template section's flag replaced.
    const QString document = dir.file("configAll/label_printers.dll");
    QFile original(document);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const nlohmann::ordered_json models =
        nlohmann::ordered_json::parse(QByteArray::fromBase64(original.readAll()).toStdString());
    // Closed before the loop opens the same path for writing.
    original.close();
    use({"A"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy of the untouched document each time, so no case builds on the change of the one
        // before.
        nlohmann::ordered_json changed = models;
        for (auto& model : changed["ModelList"])
            if (model.value("ModelName", std::string()) == "ML-420T")
                model["FileParam"]["TemplateDownloadParam"]["isRestart"] = c.isRestart;
        QFile out(document);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(QByteArray::fromStdString(changed.dump()).toBase64());
        out.close();
        // The document has been read already by now, so the converter and the configuration are
        // reset and read again, in this order, before the batch takes its model from them. The
        // state is then made anew, because the old one started from the former configuration.
        DataConverter::instance().resetForTests();
        system_config::resetForTests();
        system_config::initSystemConfig();
        system_config::getBatchPrinterConfig(HttpApi::batchIdsList(), HttpApi::printerAllList());
        state = std::make_unique<ToolsState>();
        watch(*state);
        state->initState();
        sim.clearRequests();
        state->setChosenFileType(QStringLiteral("模板"));
        files->answers << localFile(QStringLiteral("box.prn"), "^XA^XZ");
        test::await(state->chooseFileType());
        sim.updatePrinter("A", [](sim::Printer& p) {
            p.processSteps = {{"100", 0}};
            // The previous round left box.prn among the labels. Without this the wait below could
            // be satisfied by the old entry.
            p.files["labels"].clear();
        });
        test::await(state->downFileManage());
        ASSERT_TRUE(state->progressRun()) << "the dialog opens after the printer took the download";
        MOLV_WAIT_UNTIL(state->list(QStringLiteral("labels")).contains(QStringLiteral("box.prn")));
        const QString reset = custom_instruction::doCommand(QStringLiteral("reset_printer"));
        // A restart can be waited for, its absence cannot. Where one is expected the test waits
        // for the write; in all cases it then allows 50 ms, so that a restart too many would show
        // in the exact comparison.
        if (c.restarts) {
            MOLV_WAIT_UNTIL(!writes("A").empty());
        }
        QTest::qWait(50);
        std::vector<std::string> expected;
        if (c.restarts) expected.push_back(reset.toStdString());
        EXPECT_EQ(writes("A"), expected);
    }
}

// Lets the page's pending rebuild run and the widgets it dropped go.
void settleEvents() {
    QCoreApplication::processEvents();
    // The second pass handles events that were posted while the first one ran.
    QCoreApplication::processEvents();
    // Objects given to `deleteLater` are not reliably removed by `processEvents` when no event
    // loop is running around it, so their delete events are sent explicitly. Only then do
    // QPointers to dropped widgets turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Keyboard focus needs an active window, so tests that type call this first. A failed assertion
// returns from this helper alone; the test that called it goes on.
void showActive(QWidget& page) {
    page.resize(1280, 720);
    page.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
}

TEST_P(ToolsTest, TypingInTheSmallFieldsKeepsTheFieldWithItsFocusAndCaret) {
    struct Case {
        // `field` is the object name of the line edit, and `value` reads the number the state took
        // from it, so field and state are compared apart.
        const char* field;
        std::function<int(const ToolsState&)> value;
    };
    const Case cases[] = {
        {"sendIntervalField", [](const ToolsState& s) { return s.interval(); }},
        {"dataLengthField", [](const ToolsState& s) { return s.dataLength(); }},
    };
    use({"A"});
    Tools page;
    showActive(page);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // Would turn null if the page made the field again during the typing; that is what the
        // assertion after the loop looks for.
        QPointer<QLineEdit> field = page.findChild<QLineEdit*>(QLatin1String(c.field));
        ASSERT_TRUE(field);
        field->setFocus();
        MOLV_WAIT_UNTIL(field->hasFocus());
        // Selected so that the first key replaces the old number. The text goes 5, 50, 500, and
        // the events are settled after each key to give the page a chance to rebuild between them.
        field->selectAll();
        // As the keyboard does: each key goes to the widget that has the focus at that moment.
        for (const char key : std::string("500")) {
            QTest::keyClick(static_cast<QWidget*>(nullptr), key);
            settleEvents();
        }
        ASSERT_TRUE(field) << "the field was replaced";
        EXPECT_EQ(field->text(), QStringLiteral("500"));
        EXPECT_EQ(c.value(*page.state()), 500);
        EXPECT_EQ(QApplication::focusWidget(), field.data());
        EXPECT_EQ(field->cursorPosition(), 3);
    }
}

// Imports the file on the shown page; its data field once it shows all of it (a large text goes
// into the field in slices).
QPlainTextEdit* importShown(Tools& page, ScriptedFileDialog& files, const QString& path) {
    files.answers << path;
    test::await(page.state()->importFile());
    auto* data = page.findChild<QPlainTextEdit*>(QStringLiteral("instructionData"));
    // `characterCount` includes the document's closing paragraph separator, so one is taken off:
    // "AB" counts 3. Gives null when the field is missing or the text is not complete in time, so
    // callers must check the result.
    if (!data ||
        !QTest::qWaitFor([data] { return data->document()->characterCount() - 1 == ToolsState::dataText().size(); },
                         test::kWaitMs))
        return nullptr;
    settleEvents();
    return data;
}

TEST_P(ToolsTest, ATogglePageWith1MiBLoadedKeepsTheDataFieldItsSelectionAndTheScroll) {
    use({"A"});
    Tools page;
    showActive(page);
    QPointer<QPlainTextEdit> data = importShown(
        page, *files, localFile(QStringLiteral("big.bin"), QByteArray(ToolsState::kMaxImportBytes, '\x1b')));
    ASSERT_TRUE(data);
    ASSERT_EQ(data->document()->characterCount() - 1, ToolsState::dataText().size());
    QTextCursor selected = data->textCursor();
    // Anchor at 10, caret at 20: a selection of ten characters that would be lost if the text were
    // set again.
    selected.setPosition(10);
    selected.setPosition(20, QTextCursor::KeepAnchor);
    data->setTextCursor(selected);
    auto* scroll = page.findChild<QScrollArea*>()->verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 0);
    // Half-way, so that a jump to the top and a jump to the bottom would both be noticed.
    scroll->setValue(scroll->maximum() / 2);
    const int scrolled = scroll->value();
    // Emitted when text is inserted, removed or laid out with another format, but not for a cursor
    // move. Made after the import and the selection, so a count of 0 means that the toggles left
    // the text alone.
    QSignalSpy laidOut(data->document(), &QTextDocument::contentsChange);
    // Each box twice, so that every row it shows or hides comes and goes.
    for (const char* name : {"sendClear", "loopSend", "loopSend", "sendReceive", "sendReceive", "sendClear"}) {
        SCOPED_TRACE(name);
        auto* box = page.findChild<QCheckBox*>(QLatin1String(name));
        ASSERT_NE(box, nullptr);
        box->click();
        settleEvents();
        ASSERT_TRUE(data) << "the data field was made again";
        EXPECT_EQ(laidOut.count(), 0) << "the data text was set again";
        EXPECT_EQ(data->textCursor().selectionStart(), 10);
        EXPECT_EQ(data->textCursor().selectionEnd(), 20);
        EXPECT_EQ(scroll->value(), scrolled);
    }
    EXPECT_FALSE(page.state()->loopSend());
    EXPECT_FALSE(page.state()->sendReceive());
    EXPECT_FALSE(page.state()->clearAfterSend());
}

TEST_P(ToolsTest, EditsInTheDataFieldWith1MiBLoadedReachTheDataThatIsSent) {
    use({"A"});
    Tools page;
    showActive(page);
    page.state()->setSendFormat(2);
    QPointer<QPlainTextEdit> data = importShown(
        page, *files, localFile(QStringLiteral("big.bin"), QByteArray(ToolsState::kMaxImportBytes, '\x1b')));
    ASSERT_TRUE(data);
    // Compared inside the assertion: with ASSERT_EQ a mismatch would print two texts of megabytes.
    ASSERT_TRUE(data->toPlainText() == ToolsState::dataText());
    data->setFocus();
    MOLV_WAIT_UNTIL(data->hasFocus());
    // The caret on the second line, after its first byte.
    QTextCursor caret = data->textCursor();
    // A line holds 16 bytes: 16 times two digits and 15 spaces make 47 characters, and the line
    // end makes 48. The second line therefore starts at 48, and its first byte ends two characters
    // on.
    caret.setPosition(48 + 2);
    data->setTextCursor(caret);
    // The steps build on each other: each starts from the text and caret the one before left
    // behind, so they cannot be reordered or run alone.
    struct Step {
        const char* what;
        std::function<void()> keys;
        const char* start; // the data's first two lines afterwards
    };
    const char* const line = "1b 1b 1b 1b 1b 1b 1b 1b 1b 1b 1b 1b 1b 1b 1b 1b";
    const auto start = [&](const char* second) { return std::string(line) + "\n" + second; };
    QApplication::clipboard()->setText(QStringLiteral("\n0a "));
    const Step steps[] = {
        {"typed", [&] { QTest::keyClicks(data, QStringLiteral(" 40")); }, "1b 40 1b 1b"},
        {"erased", [&] { QTest::keyClick(data, Qt::Key_Backspace); }, "1b 4 1b 1b"},
        {"a new line", [&] { QTest::keyClick(data, Qt::Key_Return); }, "1b 4\n 1b 1b"},
        {"undone", [&] { QTest::keyClick(data, Qt::Key_Z, Qt::ControlModifier); }, "1b 4 1b 1b"},
        {"typed again", [&] { QTest::keyClick(data, Qt::Key_1); }, "1b 41 1b 1b"},
        {"a selection pasted over",
         [&] {
             // Three steps to the right select " 1b" after the 41. Pasting a line break and "0a "
             // over it leaves the following " 1b" in place, hence the two spaces after 0a in the
             // expected text.
             for (int i = 0; i < 3; ++i) QTest::keyClick(data, Qt::Key_Right, Qt::ShiftModifier);
             QTest::keyClick(data, Qt::Key_V, Qt::ControlModifier);
         },
         "1b 41\n0a  1b 1b"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.keys();
        settleEvents();
        ASSERT_TRUE(data);
        const QString& text = ToolsState::dataText();
        // Compares just the beginning, cut to the length of the expected text; the line below
        // compares the whole with the field.
        EXPECT_EQ(text.left(int(start(s.start).size())).toStdString(), start(s.start));
        EXPECT_TRUE(text == data->toPlainText()) << "the state's data differs from the field";
    }
    // What a send takes: the edited bytes, in the order they stand.
    const std::optional<QString> hex = tools_rules::normaliseHexInput(ToolsState::dataText());
    ASSERT_TRUE(hex);
    EXPECT_TRUE(hex->startsWith(QStringLiteral("1b 1b 1b 1b 1b 1b 1b 1b 1b 1b 1b 1b 1b 1b 1b 1b 1b 41 0a 1b 1b")));
}

TEST_P(ToolsTest, StopIsShownWhileTheTimerRunsAlsoWhenLoopSendWasCleared) {
    use({"A"});
    Tools page;
    ToolsState::dataText() = QStringLiteral("1b 40");
    // A second until the first firing, enough time to clear the box before it.
    page.state()->setIntervalText(QStringLiteral("1000"));
    // Looks the button up at each use, because "send" and "stop" take each other's place when the
    // page is drawn again.
    const auto find = [&page](const char* name) { return page.findChild<QAbstractButton*>(QLatin1String(name)); };
    settleEvents();
    ASSERT_NE(find("loopSend"), nullptr);
    find("loopSend")->click();
    settleEvents();
    ASSERT_NE(find("send"), nullptr);
    find("send")->click();
    MOLV_WAIT_UNTIL(page.state()->hasRepeatTimer());
    // Cleared before the first firing: the firings become plain sends, each with its toast.
    find("loopSend")->click();
    settleEvents();
    EXPECT_NE(find("stop"), nullptr);
    EXPECT_EQ(find("send"), nullptr);
    const QString sent = QStringLiteral("发送十六进制格式数据成功！");
    MOLV_WAIT_UNTIL(toasts.contains(sent));
    // The timer and the loop setting are two things: the loop is off, yet the timer fires on. The
    // stop button has to follow the timer, or there would be no way left to end it.
    EXPECT_FALSE(page.state()->isLooping());
    ASSERT_NE(find("stop"), nullptr) << "the timer still runs";
    find("stop")->click();
    EXPECT_FALSE(page.state()->hasRepeatTimer());
    settleEvents();
    EXPECT_EQ(find("stop"), nullptr);
    EXPECT_NE(find("send"), nullptr);
}

TEST_P(ToolsTest, ALoopsFiringsUpdateTheCountInPlace) {
    use({"A"});
    Tools page;
    ToolsState::dataText() = QStringLiteral("1b 40");
    page.state()->setLoopSend(true);
    page.state()->setIntervalText(QStringLiteral("150"));
    test::await(page.state()->sendCommand());
    ASSERT_TRUE(page.state()->hasRepeatTimer());
    settleEvents();
    // Taken after the page has settled with the running loop, so a later null means a widget was
    // replaced by a firing.
    QPointer<QLabel> count = page.findChild<QLabel*>(QStringLiteral("sentCount"));
    QPointer<QWidget> files = page.findChild<QWidget*>(QStringLiteral("fileManagePanel"));
    QPointer<QWidget> stop = page.findChild<QWidget*>(QStringLiteral("stop"));
    ASSERT_TRUE(count && files && stop);
    // Counts from here on, after the start of the loop, which may itself draw the page again.
    // Three firings must then pass without `changed`: the count's label gets its new text another
    // way.
    QSignalSpy rebuilt(page.state(), &ToolsState::changed);
    MOLV_WAIT_UNTIL(page.state()->sentCount() >= 3);
    MOLV_WAIT_UNTIL(count && count->text() == QString::number(page.state()->sentCount()));
    EXPECT_EQ(rebuilt.count(), 0) << "a firing changes values only";
    EXPECT_TRUE(files && stop) << "nothing was made again";
    page.state()->stopCommand();
}

// A's reply is held for 200 ms and B refuses at once, so B's notice comes first although A is
// first in the batch. Waiting to tell both together would give another order. The refusal carries
// the printer's name and the reply's own message.
TEST_P(ToolsTest, EachPrintersOutcomeOfASendIsShownAsItArrives) {
    use({"A", "B"});
    ToolsState::dataText() = QStringLiteral("1b 40");
    sim.addFault(sim::Fault{
        .kind = sim::Fault::Kind::Delay, .funcname = "WriteData", .printer = "A", .count = 1, .delayMs = 200});
    sim.addFault(sim::Fault{.kind = sim::Fault::Kind::Code,
                            .funcname = "WriteData",
                            .printer = "B",
                            .count = 1,
                            .code = -20,
                            .msg = "refused"});
    test::await(state->sendCommand());
    ASSERT_TRUE(settle([&] { return notices.size() == 2; }));
    EXPECT_EQ(notices,
              (QStringList{QStringLiteral("Printer B: refused"), QStringLiteral("发送十六进制格式数据成功！")}));
}

TEST_P(ToolsTest, APageClosedWhileASendIsInFlightTakesNoResult) {
    use({"A"});
    auto page = std::make_unique<Tools>();
    ToolsState::dataText() = QStringLiteral("1b 40");
    sim.addFault(sim::Fault{
        .kind = sim::Fault::Kind::Delay, .funcname = "WriteData", .printer = "A", .count = 1, .delayMs = 300});
    test::await(page->state()->sendCommand());
    // The write is out and its reply held for 300 ms, so the page goes in the middle of the send.
    // The 600 ms wait is twice the hold, which lets the reply arrive with no page there.
    MOLV_WAIT_UNTIL(!sim.requests("WriteData").empty());
    page.reset();
    QTest::qWait(600); // the held reply comes meanwhile, to nobody
    EXPECT_FALSE(toasts.contains(QStringLiteral("发送十六进制格式数据成功！")));
    EXPECT_EQ(sim.requests("WriteData").size(), 1u);
}

TEST_P(ToolsTest, APageClosedWhileADownloadPollIsInFlightLeavesTheRunToTheApplication) {
    use({"A"});
    auto page = std::make_unique<Tools>();
    ToolsState* s = page->state();
    s->setChosenFileType(QStringLiteral("模板"));
    files->answers << localFile(QStringLiteral("box.prn"), "^XA^XZ");
    test::await(s->chooseFileType());
    sim.updatePrinter("A", [](sim::Printer& p) { p.processSteps = {{"100", 0}}; });
    sim.addFault(sim::Fault{
        .kind = sim::Fault::Kind::Delay, .funcname = "GetProcess", .printer = "A", .count = 1, .delayMs = 300});
    test::await(s->downFileManage());
    QPointer<DownloadProgressRun> run = s->progressRun();
    ASSERT_TRUE(run);
    MOLV_WAIT_UNTIL(!sim.requests("GetProcess").empty());
    // Cleared just before the page goes, so that a listing found at the end could only be a
    // re-read after the download.
    sim.clearRequests();
    page.reset();
    ASSERT_TRUE(settle([&] { return !run; }));
    // Exactly once: the notice must neither vanish with the page nor be shown twice.
    EXPECT_EQ(toasts.count(QStringLiteral("Printer A: ") + tr(QStringLiteral("downSuccess"))), 1)
        << "the run's notice is the application's";
    QTest::qWait(50); // past the re-read's delay
    EXPECT_TRUE(sim.requests("WriteAndReadData_Value_Key").empty()) << "no page: no re-read";
}

// A template chosen for download on a shown page, its printer answering FileDownLoad only after a
// while and its polls with the given steps.
class ToolsDownloadTest : public ToolsTest {
protected:
    // Queues the file, chooses it, and sets up the printer's answers. The 300 ms hold on
    // `FileDownLoad` is the span in which a test can press again, close the page or end the
    // session. The printers must be connected before, as the page is made for the current batch.
    std::unique_ptr<Tools> pageWithTemplate(std::vector<sim::ProcessStep> steps) {
        auto page = std::make_unique<Tools>();
        page->resize(1280, 720);
        page->show();
        page->state()->setChosenFileType(QStringLiteral("模板"));
        files->answers << localFile(QStringLiteral("box.prn"), "^XA^XZ");
        test::await(page->state()->chooseFileType());
        sim.updatePrinter("A", [&](sim::Printer& p) { p.processSteps = {steps.begin(), steps.end()}; });
        sim.addFault(sim::Fault{
            .kind = sim::Fault::Kind::Delay, .funcname = "FileDownLoad", .printer = "A", .count = 1, .delayMs = 300});
        return page;
    }
    // Looked up at each use, since the page may have been drawn again since the last time.
    static InsButton* down(Tools& page) { return page.findChild<InsButton*>(QStringLiteral("down")); }
    static void press(InsButton* button) {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // A's download pressed, up to its request reaching the printer (whose answer waits).
    void requestDownload(std::unique_ptr<Tools>& page) {
        use({"A"});
        page = pageWithTemplate({{"50", 702}, {"100", 0}});
        MOLV_WAIT_UNTIL(down(*page) && down(*page)->isEnabled());
        press(down(*page));
        MOLV_WAIT_UNTIL(!sim.requests("FileDownLoad").empty());
    }
};

TEST_P(ToolsDownloadTest, ASecondDownPressWhileTheFirstIsRequestedFindsTheButtonOff) {
    use({"A"});
    std::unique_ptr<Tools> page = pageWithTemplate({{"100", 0}});
    MOLV_WAIT_UNTIL(down(*page) && down(*page)->isEnabled());
    press(down(*page));
    MOLV_WAIT_UNTIL(!sim.requests("FileDownLoad").empty());
    MOLV_WAIT_UNTIL(down(*page));
    EXPECT_FALSE(down(*page)->isEnabled()) << "off while the download is requested";
    // Pressed while off, so it must have no effect: one `FileDownLoad`, one `PrinterOpen` and one
    // success notice are counted once the run is over.
    press(down(*page));
    MOLV_WAIT_UNTIL(page->state()->progressRun());
    QPointer<DownloadProgressRun> run = page->state()->progressRun();
    MOLV_WAIT_UNTIL(!run);
    EXPECT_EQ(sim.requests("FileDownLoad").size(), 1u);
    EXPECT_EQ(sim.requests("PrinterOpen").size(), 1u) << "one re-open";
    EXPECT_EQ(toasts.count(QStringLiteral("Printer A: ") + tr(QStringLiteral("downSuccess"))), 1);
    EXPECT_FALSE(toasts.contains(QStringLiteral("Printer A: ") + tr(QStringLiteral("downFailed"))));
    // The button must come back after the run, or no further download could be started from this
    // page.
    MOLV_WAIT_UNTIL(down(*page) && down(*page)->isEnabled());
}

// The download belongs to the console session: its end (the log-out's) ends the requests and the
// polls that follow them, and nothing of it is told afterwards.
TEST_P(ToolsDownloadTest, TheSessionsEndEndsADownloadWithoutAWord) {
    test::NoticeLog application;
    std::unique_ptr<Tools> page;
    requestDownload(page);
    if (HasFatalFailure()) return;
    // Ended while the answer to `FileDownLoad` is still held, that is before a run could have
    // started from it.
    ConsoleSession::current().end();
    const std::size_t polled = sim.requests("GetProcess").size();
    // The simulator no longer has a handle for A: the printer was closed as part of the session's
    // end. The checks after this look at a finished log-out.
    MOLV_WAIT_UNTIL(sim.handleOf("A").empty());
    QTest::qWait(50); // past a poll's interval
    EXPECT_FALSE(ConsoleSession::current().downloads().isRequesting());
    EXPECT_LE(sim.requests("GetProcess").size(), polled + 1) << "at most the poll already on its way";
    EXPECT_FALSE(application.notices.contains(QStringLiteral("Printer A: ") + tr(QStringLiteral("downSuccess"))));
    EXPECT_TRUE(HttpApi::batchIdsList().isEmpty());
}

TEST_P(ToolsDownloadTest, APageLeftWhileADownloadIsRequestedLeavesTheRunAndItsNoticesToTheSession) {
    test::NoticeLog application;
    std::unique_ptr<Tools> page;
    requestDownload(page);
    if (HasFatalFailure()) return;
    // The page goes while the request is still waiting, so the run has yet to be made. It is made
    // all the same, and its two steps, 50 and then 100, give the two polls counted below.
    page.reset();
    MOLV_WAIT_UNTIL(application.notices.contains(QStringLiteral("Printer A: ") + tr(QStringLiteral("downSuccess"))));
    EXPECT_EQ(sim.requests("GetProcess").size(), 2u) << "polled to the end";
    EXPECT_FALSE(ConsoleSession::current().downloads().isRequesting());
    QTest::qWait(50); // past the re-read's delay
    EXPECT_TRUE(sim.requests("WriteAndReadData_Value_Key").empty()) << "no page: no re-read";
}

TEST_P(ToolsTest, TheTextPrintFieldTakesWhatWillBePrinted) {
    use({"A"});
    Tools page;
    showActive(page);
    QPointer<QPlainTextEdit> text = page.findChild<QPlainTextEdit*>(QStringLiteral("testText"));
    ASSERT_TRUE(text);
    const int max = ToolsState::kMaxTestTextLength;
    text->setFocus();
    // Forty characters over the limit: the insertion is cut to `kMaxTestTextLength` and not
    // refused as a whole.
    text->insertPlainText(QString(max + 40, u'a')); // a paste is cut
    EXPECT_EQ(text->toPlainText(), QString(max, u'a'));
    text->moveCursor(QTextCursor::Start);
    // Typed at the start on purpose: if the limit were kept by cutting the end, "bc" would get in
    // and push two letters out behind.
    QTest::keyClicks(text, QStringLiteral("bc")); // typing into a full field is refused
    settleEvents();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->toPlainText(), QString(max, u'a'));
    EXPECT_EQ(page.state()->testText(), text->toPlainText());
    QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
    // Makes room for one character, so of "bc" the b fits and the c is refused. The result is max
    // - 1 letters a and a b.
    QTest::keyClick(text, Qt::Key_Backspace);
    QTest::keyClicks(text, QStringLiteral("bc"));
    EXPECT_EQ(text->toPlainText(), QString(max - 1, u'a') + QLatin1Char('b'));
    EXPECT_EQ(page.state()->testText(), text->toPlainText());
}

// "stop" pressed before the loop's first firing: no write has ended, and the panel still takes
// the next send.
TEST_P(ToolsTest, StopBeforeTheLoopsFirstFiringLeavesThePanelWorking) {
    use({"A"});
    Tools page;
    ToolsState::dataText() = QStringLiteral("1b 40");
    // Ten minutes, so the timer cannot fire during the test and the stop is sure to come first.
    page.state()->setIntervalText(QStringLiteral("600000"));
    const auto find = [&page](const char* name) { return page.findChild<QAbstractButton*>(QLatin1String(name)); };
    settleEvents();
    ASSERT_NE(find("loopSend"), nullptr);
    find("loopSend")->click();
    settleEvents();
    find("send")->click();
    MOLV_WAIT_UNTIL(page.state()->hasRepeatTimer());
    settleEvents();
    ASSERT_NE(find("stop"), nullptr);
    find("stop")->click();
    EXPECT_FALSE(page.state()->hasRepeatTimer());
    EXPECT_TRUE(writes("A").empty());
    settleEvents();
    // Loop send is switched off again, so the next press is a plain send. That it is written, told
    // and leaves the state free shows that the stop left nothing waiting.
    find("loopSend")->click();
    settleEvents();
    ASSERT_NE(find("send"), nullptr);
    find("send")->click();
    MOLV_WAIT_EQ(writes("A").size(), 1u);
    MOLV_WAIT_UNTIL(toasts.contains(QStringLiteral("发送十六进制格式数据成功！")));
    MOLV_WAIT_UNTIL(!page.state()->isBusy());
}

// The read goes to every selected printer in turn: one whose read fails is told by name with why
// (no answer, or the code the printer refused it with; never as an empty read), and the next is
// still read and told under its own name.
TEST_P(ToolsTest, TheReadTellsEachPrinterThatGivesNothingAndReadsTheRest) {
    struct Case {
        const char* name;
        sim::Fault fault;
        // The reason expected after "Printer A: ": a missing or unreadable answer is told as a
        // service failure, a refusal with the text of its code.
        QString told;
    };
    const Case cases[] = {
        {"no answer",
         {.kind = sim::Fault::Kind::HttpStatus, .funcname = "ReadDataExist", .printer = "A", .httpStatus = 500},
         tr(QStringLiteral("openService"))},
        {"invalid handle",
         {.kind = sim::Fault::Kind::Code,
          .funcname = "ReadDataExist",
          .printer = "A",
          .code = -308,
          .msg = "ERROR_INVALID_HANDLE"},
         error_text::errorCode(-308)},
        {"not JSON",
         {.kind = sim::Fault::Kind::NonJson, .funcname = "ReadDataExist", .printer = "A"},
         tr(QStringLiteral("openService"))},
    };
    use({"A", "B"});
    // The batch lists the printers in the order their connects ended.
    QList<qint64> batch = HttpApi::batchIdsList();
    std::sort(batch.begin(), batch.end());
    // Compared in sorted order, so the check does not depend on which printer connected first.
    ASSERT_EQ(batch, ids({"A", "B"}));
    // Guards the second case: if the code had no text of its own, a notice saying "unknown" would
    // pass the comparison as well.
    ASSERT_NE(error_text::errorCode(-308), QStringLiteral("unknown"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the fault of the case before, so each round has the one it adds.
        sim.clearFaults();
        state->clearData();
        notices.clear();
        // A gets one waiting byte and B two, so the sizes tell them apart: the received text must
        // be B's "41 42" with a count of 2, with no trace of A's 43.
        sim.updatePrinter("A", [](sim::Printer& p) { p.pending = {0x43}; });
        sim.updatePrinter("B", [](sim::Printer& p) { p.pending = {0x41, 0x42}; });
        sim.addFault(c.fault);
        test::await(state->readData());
        EXPECT_THAT(notices,
                    testing::UnorderedElementsAre(QStringLiteral("Printer A: ") + c.told,
                                                  QStringLiteral("Printer B: ") + tr(QStringLiteral("sendReceive")) +
                                                      QStringLiteral("：2")));
        EXPECT_EQ(state->receivedText(), QStringLiteral("41 42"));
        EXPECT_FALSE(state->isBusy());
    }
}

// Clear-after-send empties the data once the whole batch has it; off, the data stays.
TEST_P(ToolsTest, ClearAfterSendEmptiesTheDataOnceEveryPrinterHasIt) {
    use({"A", "B"});
    for (const bool clear : {false, true}) {
        sim.clearRequests();
        ToolsState::dataText() = QStringLiteral("1b 40");
        state->setClearAfterSend(clear);
        test::await(state->sendCommand());
        MOLV_WAIT_EQ(writes("A").size() + writes("B").size(), 2u);
        // One success for each printer. Notices are cleared at the end of the round, so the second
        // round again waits for two of its own.
        MOLV_WAIT_UNTIL(!state->isBusy() && notices.size() >= 2);
        notices.clear();
        MOLV_WAIT_EQ(ToolsState::dataText(), clear ? QString() : QStringLiteral("1b 40"));
        EXPECT_EQ(writes("A"), std::vector<std::string>{"1b 40"});
        EXPECT_EQ(writes("B"), std::vector<std::string>{"1b 40"});
    }
}

// Send and receive: a reply with a code other than 0 is told under the printer's name with the
// code's message, and the received text stays as it was.
TEST_P(ToolsTest, ASendAndReceiveRefusedByThePrinterIsToldByName) {
    use({"A"});
    // A recognisable text that must still be there after the refusal.
    state->setReceivedText(QStringLiteral("00"));
    state->setSendReceive(true);
    ToolsState::dataText() = custom_instruction::getVal(QStringLiteral("dpi"));
    sim.addFault(sim::Fault{.kind = sim::Fault::Kind::Code,
                            .funcname = "WriteAndReadDataExist",
                            .printer = "A",
                            .code = 704,
                            .msg = "timeout"});
    test::await(state->sendCommand());
    // The notice uses the program's text for code 704 and not the "timeout" the reply carried.
    MOLV_WAIT_EQ(notices, QStringList{QStringLiteral("Printer A: ") + error_text::errorCode(704)});
    EXPECT_EQ(state->receivedText(), QStringLiteral("00"));
}

// The two suites have different names, so each needs an instantiation of its own; the derived
// fixture does not inherit one.
INSTANTIATE_TEST_SUITE_P(Store, ToolsTest, testing::Values(PrismaProvider::sqlite), providerName);
INSTANTIATE_TEST_SUITE_P(Store, ToolsDownloadTest, testing::Values(PrismaProvider::sqlite), providerName);

} // namespace
} // namespace molv::test

namespace molv::test {
namespace {

// A suite name of its own lets the pictures be run or left out by a filter, apart from the other
// tests.
class ToolsScreenshots : public ToolsTest {};

// Pictures for review: the page with its lists and a filled instruction test, and the progress dialog
// in the middle of a download, in English, Chinese and Russian.
TEST_P(ToolsScreenshots, ToolsPageAndDownloadProgress) {
    // The build must define this as a string literal, since QStringLiteral takes nothing else.
    const QString out = QStringLiteral(MOLV_SCREENSHOT_DIR);
    QDir().mkpath(out);
    auto* shell = openShell();
    ASSERT_NE(shell, nullptr);
    MOLV_WAIT_EQ(ConsoleSession::current().deviceList().shownIds().size(), 4);
    ConsoleSession::current().deviceList().tick(rows["A"], true);
    test::await(ConsoleSession::current().deviceList().connectDevice());
    // The connect may leave its message on top; it is closed so that it does not cover the page in
    // the pictures.
    if (auto* toast = qobject_cast<AlertToast*>(nav.topDialog())) toast->closeButton()->click();
    MOLV_WAIT_UNTIL(shell->state()->shownKeys().contains("adminTools"));
    for (const QString& locale : {QStringLiteral("en_US"), QStringLiteral("zh_CN"), QStringLiteral("ru_RU")}) {
        Translator::instance().setLocale(locale);
        // Leaving the tools page and coming back makes it again in the language just set. The
        // deferred deletes are sent after each switch, so that `findChild` below cannot return the
        // page of the previous language.
        shell->state()->onTap(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell->state()->onTap(6);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Tools* page = nav.findChild<Tools*>();
        ASSERT_NE(page, nullptr);
        ToolsState* s = page->state();
        for (const char* list : {"bitmaps", "labels", "autoform", "fonts"})
            test::await(s->getListAll(QLatin1String(list)));
        s->select(QStringLiteral("labels"), 0);
        s->setChosenFileType(QStringLiteral("模板"));
        ToolsState::dataText() = QStringLiteral("1b 40 1d 56 42 00");
        s->setReceivedText(QStringLiteral("32 30 33 00"));
        QTest::qWait(20);
        auto* scroll = page->findChild<QScrollArea*>();
        // The first picture shows the lower end of the page, the second, after the scroll back to
        // 0, the upper end.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        EXPECT_TRUE(nav.grab().save(QStringLiteral("%1/tools_%2.png").arg(out, locale)));
        scroll->verticalScrollBar()->setValue(0);
        QCoreApplication::processEvents();
        EXPECT_TRUE(nav.grab().save(QStringLiteral("%1/tools_instruction_test_%2.png").arg(out, locale)));

        files->answers << localFile(QStringLiteral("box.prn"), "^XA^XZ");
        test::await(s->chooseFileType());
        sim.updatePrinter("A", [](sim::Printer& p) {
            // Eight polls at 45 before the end keep the dialog at the same value for about 160 ms,
            // long enough to take the picture.
            p.processSteps = {{"45", 702}, {"45", 702}, {"45", 702}, {"45", 702}, {"45", 702},
                              {"45", 702}, {"45", 702}, {"45", 702}, {"100", 0}};
        });
        test::await(s->downFileManage());
        QPointer<DownloadProgressRun> run = s->progressRun();
        ASSERT_TRUE(run);
        ASSERT_TRUE(settle([&] { return run && run->rows()[0].progressValue == 45; }));
        QCoreApplication::processEvents();
        EXPECT_TRUE(nav.grab().save(QStringLiteral("%1/download_progress_%2.png").arg(out, locale)));
        // The run must be over before the next language starts, or its dialog would still stand
        // over the next page. The short wait after it covers the re-read that follows a download.
        ASSERT_TRUE(settle([&] { return !run; }));
        QTest::qWait(20);
    }
}

INSTANTIATE_TEST_SUITE_P(Store, ToolsScreenshots, testing::Values(PrismaProvider::sqlite), providerName);

} // namespace
} // namespace molv::test
