// The steps of one printer's connect against the simulator and a real store, and what each leaves
// for the operator: the service check before the open, the version read and its three attempts to
// be stored, the status read after the open, the rows of a failed open or close, and the status
// check of a refresh that fails.
#include "tests/app/system_setting/console_fixture.h"
#include "tests/support/notice_log.h"
#include "tests/support/report_log.h"
#include "tests/support/wait.h"

#include "app/channel/ai_channel.h"
#include "app/isolate/check_status.h"
#include "platform/engine/method_channel.h"

#include <QCborValue>
#include <optional>

namespace molv {
namespace {

using test::ConsoleTest;

QCoro::Task<QList<PrinterIDAndState>> workerFails(QVariantMap) {
    throw std::runtime_error("the worker lost its client");
    co_return {};
}

class DeviceConnectTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        if (IsSkipped()) return;
        log = std::make_unique<test::ReportLog>(list().reports());
        load();
    }
    void TearDown() override {
        MethodChannels::setHandler(AiChannel::kName, ChannelSide::Platform, {});
        check_status::setDefaultCheck(nullptr);
        log.reset();
        ConsoleTest::TearDown();
    }
    QList<InfoItem> connectTicked() {
        test::await(list().connectDevice());
        return takeResults();
    }
    QList<InfoItem> closeTicked() {
        test::await(list().closeDevice());
        return takeResults();
    }
    QList<InfoItem> takeResults() {
        const QList<InfoItem> shown = list().results();
        list().clearResults();
        return shown;
    }
    // A reply of the printer's own making to the next matching request.
    void answer(const char* funcname, const char* id, const char* command, const char* body) {
        sim::Fault fault{sim::Fault::Kind::NonJson, funcname, id, 1};
        fault.command = command;
        fault.body = body;
        sim.addFault(fault);
    }
    qsizetype logged(const QString& line) const { return test::readFile(LogUtils::logFilePath()).count(line); }

    std::unique_ptr<test::ReportLog> log;
};

// The version is key 3 of the identity; a reply that refuses it may still carry bytes.
constexpr const char* kVersionRead = "getkey 3";
constexpr const char* kStatusRead = "getval printer_status";

TEST_P(DeviceConnectTest, AVersionFromAReplyThatIsNoSuccessIsNeitherTakenNorStored) {
    const char* const refusals[] = {R"({"code":601,"msg":"ERROR","data":"44","printerid":""})",
                                    R"({"code":"0","msg":"","data":"44","printerid":""})",
                                    R"({"msg":"","data":"44","printerid":""})"};
    tick({"A"});
    for (const char* body : refusals) {
        answer("WriteAndReadData_Value_Key", "A", kVersionRead, body);
        EXPECT_EQ(connectTicked(), (QList<InfoItem>{{"Printer A", "Could not read the firmware version"}})) << body;
        EXPECT_TRUE(HttpApi::connectIdsList().isEmpty()) << body;
        EXPECT_FALSE(storedRow("A")->version.has_value()) << body;
        MOLV_WAIT_UNTIL(sim.handleOf("A").empty());
        load();
        EXPECT_EQ(getPrinterInfoById(rows["A"], HttpApi::printerAllList()).status, 0) << body;
    }
    // The printer's own answer is taken.
    EXPECT_EQ(connectTicked(), (QList<InfoItem>{{"Printer A", "connected"}}));
    EXPECT_EQ(storedRow("A")->version, "V2.1.4");
}

// Every row says which printer it is about, in the operator's language; the error's own text
// goes to the log only.
TEST_P(DeviceConnectTest, EveryResultRowNamesItsPrinterAndATranslatedReason) {
    Translator::instance().setLocale(QStringLiteral("ja_JP"));
    const QString noService = molv::tr(QStringLiteral("openService"));
    const QString failed = molv::tr(QStringLiteral("connectFailed"));
    ASSERT_NE(failed, QStringLiteral("connectFailed"));
    tick({"A"});

    sim.addFault(sim::Fault{sim::Fault::Kind::HttpStatus, "PrinterOpen", "A", 3});
    EXPECT_EQ(connectTicked(), (QList<InfoItem>{{"Printer A", noService}}));

    // A version reply of code 0 without its text: an error inside the open's steps.
    answer("WriteAndReadData_Value_Key", "A", kVersionRead, R"({"code":0,"msg":"","printerid":""})");
    EXPECT_EQ(connectTicked(), (QList<InfoItem>{{"Printer A", failed}}));
    EXPECT_EQ(logged(QStringLiteral("the reply carries no text data")), 1);
    EXPECT_TRUE(HttpApi::connectIdsList().isEmpty());
    MOLV_WAIT_UNTIL(sim.handleOf("A").empty());

    ASSERT_EQ(connectTicked().size(), 1);
    ASSERT_EQ(HttpApi::connectIdsList(), ids({"A"}));
    sim.addFault(sim::Fault{sim::Fault::Kind::HttpStatus, "PrinterClose", "A", 3});
    EXPECT_EQ(closeTicked(), (QList<InfoItem>{{"Printer A", noService}}));
    EXPECT_EQ(HttpApi::connectIdsList(), ids({"A"})) << "a close without an answer leaves it connected";
    // The close's rule stays: an answer of any code disconnects.
    sim.addFault(sim::Fault{sim::Fault::Kind::Code, "PrinterClose", "A", 1, 0, 500, -308, "ERROR_INVALID_HANDLE"});
    const QList<InfoItem> closed = closeTicked();
    ASSERT_EQ(closed.size(), 1);
    EXPECT_EQ(closed[0].sn, "Printer A");
    EXPECT_TRUE(HttpApi::connectIdsList().isEmpty());
}

TEST_P(DeviceConnectTest, TheStatusReadAfterTheOpenGivesTheStatusOrSaysItCouldNotBeRead) {
    sim::Bytes coverOpen(20, 0);
    coverOpen[17] = 0x20;
    const QString unread = molv::tr(QStringLiteral("readStatus")) + molv::tr(QStringLiteral("readFileFail"));
    struct Case {
        const char* name;
        std::optional<sim::Bytes> status;
        std::optional<sim::Fault> fault;
        QString stored;
        QStringList notices;
    };
    sim::Fault refused{sim::Fault::Kind::Code, "WriteAndReadData_Value_Key", "A", 1, 0, 500, 601, "ERROR"};
    refused.command = kStatusRead;
    sim::Fault silent{sim::Fault::Kind::HttpStatus, "WriteAndReadData_Value_Key", "A", 3};
    silent.command = kStatusRead;
    const Case cases[] = {
        {"normal", sim::Bytes(20, 0), std::nullopt, "connected", {}},
        {"cover open", coverOpen, std::nullopt, "uncover", {}},
        {"refused", std::nullopt, refused, "connected", {QStringLiteral("Printer A: ") + unread}},
        {"no answer", std::nullopt, silent, "connected", {QStringLiteral("Printer A: ") + unread}},
    };
    tick({"A"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.status) sim.updatePrinter("A", [&c](sim::Printer& p) { p.status = *c.status; });
        if (c.fault) sim.addFault(*c.fault);
        log->notices.clear();
        log->busyLabels.clear();
        EXPECT_EQ(connectTicked(), (QList<InfoItem>{{"Printer A", "connected"}}));
        EXPECT_EQ(log->notices, c.notices);
        EXPECT_EQ(log->busyLabels, QStringList{molv::tr(QStringLiteral("connecting"))});
        EXPECT_FALSE(log->busy);
        EXPECT_EQ(HttpApi::connectIdsList(), ids({"A"})) << "the printer stays connected";
        EXPECT_EQ(HttpApi::printerIdStatusMap().value(rows["A"]), c.stored);
        load();
        EXPECT_EQ(getPrinterInfoById(rows["A"], HttpApi::printerAllList()).statusText, c.stored);
        ASSERT_EQ(closeTicked().size(), 1);
    }
}

// Several printers connect at once: the one notice of the status reads that failed names every
// printer whose status could not be read, and those printers stay connected as "connected".
TEST_P(DeviceConnectTest, TheStatusReadsThatFailNameTheirPrintersInOneNotice) {
    const QString unread = molv::tr(QStringLiteral("readStatus")) + molv::tr(QStringLiteral("readFileFail"));
    struct Case {
        const char* name;
        std::vector<const char*> failing;
        sim::Fault::Kind kind;
        QStringList notices;
    };
    const Case cases[] = {
        {"one refused", {"B"}, sim::Fault::Kind::Code, {QStringLiteral("Printer B: ") + unread}},
        {"none answered", {"A", "B"}, sim::Fault::Kind::HttpStatus, {}},
        {"not JSON", {"A"}, sim::Fault::Kind::NonJson, {QStringLiteral("Printer A: ") + unread}},
    };
    tick({"A", "B"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* printer : c.failing) {
            sim::Fault fault{c.kind, "WriteAndReadData_Value_Key", printer};
            fault.code = 601;
            fault.command = kStatusRead;
            sim.addFault(fault);
        }
        log->notices.clear();
        log->kinds.clear();
        EXPECT_EQ(connectTicked().size(), 2);
        if (c.failing.size() == 1) {
            EXPECT_EQ(log->notices, c.notices);
        } else {
            // Named in the order their reads ended.
            ASSERT_EQ(log->notices.size(), 1);
            EXPECT_TRUE(log->notices[0] == QStringLiteral("Printer A, Printer B: ") + unread ||
                        log->notices[0] == QStringLiteral("Printer B, Printer A: ") + unread)
                << log->notices[0].toStdString();
        }
        EXPECT_EQ(log->kinds, QList<Reports::Kind>{Reports::Kind::failure});
        QList<qint64> connected = HttpApi::connectIdsList();
        std::sort(connected.begin(), connected.end());
        EXPECT_EQ(connected, ids({"A", "B"})) << "the printers stay connected";
        for (const char* printer : c.failing)
            EXPECT_EQ(HttpApi::printerIdStatusMap().value(rows[printer]), "connected");
        sim.clearFaults();
        load();
        ASSERT_EQ(closeTicked().size(), 2);
    }
}

// An open whose reply gives no handle to use (none, a number, the empty text), whatever its code,
// opened nothing: that printer's row says so and nothing is sent with an empty handle, while the
// other printer connects.
constexpr const char* kNoHandle[] = {R"({"code":715,"msg":"ERROR_ALREADY_EXIST"})",
                                     R"({"code":0,"msg":"","printerid":12})", R"({"code":0,"msg":"","printerid":""})",
                                     R"({"code":715,"msg":"","printerid":null})"};

// Every request but the opens carries a handle.
void expectNothingSentWithoutAHandle(const std::vector<sim::RecordedRequest>& requests) {
    for (const sim::RecordedRequest& r : requests)
        EXPECT_TRUE(r.funcname == "PrinterOpen" || !r.handle.empty()) << r.funcname;
}

TEST_P(DeviceConnectTest, AnOpenWithoutAUsableHandleIsAFailedOpenOfThatPrinter) {
    tick({"A", "B"});
    for (const char* body : kNoHandle) {
        SCOPED_TRACE(body);
        sim.clearRequests();
        answer("PrinterOpen", "A", "", body);
        const QList<InfoItem> shown = connectTicked();
        EXPECT_EQ(shown.size(), 2);
        EXPECT_TRUE(shown.contains(InfoItem{"Printer A", molv::tr(QStringLiteral("openNoHandle"))}));
        EXPECT_TRUE(shown.contains(InfoItem{"Printer B", "connected"}));
        EXPECT_EQ(HttpApi::connectIdsList(), ids({"B"}));
        expectNothingSentWithoutAHandle(sim.requests());
        for (const sim::RecordedRequest& r : sim.requests())
            EXPECT_TRUE(r.printer != "A" || r.funcname == "PrinterOpen") << r.funcname;
        load();
        EXPECT_EQ(getPrinterInfoById(rows["A"], HttpApi::printerAllList()).status, 0);
        ASSERT_EQ(closeTicked().size(), 1);
    }
    EXPECT_NE(molv::tr(QStringLiteral("openNoHandle")), QStringLiteral("openNoHandle"));
}

// The re-open before a batch takes the same rule: an open without a usable handle is a failed
// attempt, so that printer is tried three times, then dropped with a notice that names it, and
// nothing goes out with an empty handle.
TEST_P(DeviceConnectTest, AReopenWhoseOpensGiveNoUsableHandleDropsThatPrinterByName) {
    tick({"A", "B"});
    for (const char* body : kNoHandle) {
        SCOPED_TRACE(body);
        sim.clearFaults();
        load();
        connectTicked();
        QList<qint64> batch = HttpApi::batchIdsList();
        std::sort(batch.begin(), batch.end());
        ASSERT_EQ(batch, ids({"A", "B"}));
        test::NoticeLog application;
        sim.clearRequests();
        sim.addFault(
            sim::Fault{.kind = sim::Fault::Kind::NonJson, .funcname = "PrinterOpen", .printer = "A", .body = body});
        const QList<connectResult> results = test::await(reconnect::reconnect());
        EXPECT_EQ(results.size(), 2);
        EXPECT_TRUE(results.contains(connectResult{rows["A"], false}));
        EXPECT_TRUE(results.contains(connectResult{rows["B"], true}));
        int opens = 0;
        for (const sim::RecordedRequest& r : sim.requests("PrinterOpen")) opens += r.printer == "A";
        EXPECT_EQ(opens, reconnect::kMaxOpenAttempts);
        expectNothingSentWithoutAHandle(sim.requests());
        EXPECT_EQ(HttpApi::batchIdsList(), ids({"B"}));
        EXPECT_EQ(application.notices.filter(QStringLiteral("Printer A")).size(), 1)
            << application.notices.join(u'|').toStdString();
    }
}

// The store keeps refusing the version: three attempts, then the connect goes on without it.
TEST_P(DeviceConnectTest, AVersionTheStoreRefusesIsTriedThreeTimesAndTheConnectGoesOn) {
    const QString refusedLine = QStringLiteral("********openAsyncTask******** Start Update DB err :");
    test::await(store.client().executeRaw(QStringLiteral("ALTER TABLE tb_device RENAME TO tb_device_away")));
    tick({"A"});
    EXPECT_EQ(connectTicked(), (QList<InfoItem>{{"Printer A", "connected"}}));
    EXPECT_EQ(logged(refusedLine), 3);
    EXPECT_EQ(HttpApi::connectIdsList(), ids({"A"}));
    test::await(store.client().executeRaw(QStringLiteral("ALTER TABLE tb_device_away RENAME TO tb_device")));
    EXPECT_FALSE(storedRow("A")->version.has_value());

    // With the store back, the first attempt stores it.
    ASSERT_EQ(closeTicked().size(), 1);
    EXPECT_EQ(connectTicked(), (QList<InfoItem>{{"Printer A", "connected"}}));
    EXPECT_EQ(logged(refusedLine), 3);
    EXPECT_EQ(storedRow("A")->version, "V2.1.4");
}

// The open waits for the service check and its install request, and goes on whatever they say.
TEST_P(DeviceConnectTest, TheServiceCheckComesBeforeTheOpen) {
    struct Case {
        const char* name;
        std::optional<bool> running; // none: the runner does not know the method
        QStringList calls;
    };
    const Case cases[] = {
        {"running", true, {"IsServiceRunning"}},
        {"stopped", false, {"IsServiceRunning", "InstallService"}},
        {"unknown", std::nullopt, {"IsServiceRunning", "InstallService"}},
    };
    tick({"A"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList calls;
        std::optional<MethodReply> install;
        MethodChannels::setHandler(AiChannel::kName, ChannelSide::Platform,
                                   [&](const MethodCall& call, MethodReply reply) {
                                       calls << call.method;
                                       if (!c.running)
                                           reply(MethodResult::notImplemented());
                                       else if (call.method == QLatin1String("IsServiceRunning"))
                                           reply(MethodResult::success(*c.running));
                                       else
                                           install = reply; // answered below
                                   });
        const int opens = requestCount("PrinterOpen");
        QCoro::Task<void> running = list().connectDevice();
        if (c.running == false) {
            MOLV_WAIT_UNTIL(install.has_value());
            QTest::qWait(50);
            EXPECT_EQ(requestCount("PrinterOpen"), opens) << "the open waits for the install's answer";
            (*install)(MethodResult::success(0));
        }
        test::await(std::move(running));
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(requestCount("PrinterOpen"), opens + 1);
        EXPECT_EQ(takeResults(), (QList<InfoItem>{{"Printer A", "connected"}}));
        MethodChannels::setHandler(AiChannel::kName, ChannelSide::Platform, {});
        ASSERT_EQ(closeTicked().size(), 1);
    }
}

TEST_P(DeviceConnectTest, AStatusCheckThatFailsSaysSoAndDropsNobody) {
    tick({"A", "B"});
    ASSERT_EQ(connectTicked().size(), 2);
    check_status::setDefaultCheck(&workerFails);
    log->notices.clear();
    test::await(list().refresh());
    EXPECT_EQ(log->notices, QStringList{molv::tr(QStringLiteral("statusCheckFailed"))});
    EXPECT_EQ(log->kinds, QList<Reports::Kind>{Reports::Kind::failure});
    EXPECT_FALSE(log->busy);
    QList<qint64> connected = HttpApi::connectIdsList();
    std::sort(connected.begin(), connected.end());
    EXPECT_EQ(connected, ids({"A", "B"}));
    EXPECT_EQ(list().shownIds().size(), 4) << "the rows are read again";
    EXPECT_EQ(requestCount("PrinterClose"), 0);
}

INSTANTIATE_TEST_SUITE_P(Store, DeviceConnectTest, testing::Values(PrismaProvider::sqlite, PrismaProvider::mysql),
                         test::providerName);

} // namespace
} // namespace molv
