// The device list against the simulator and a real store: loading the user's groups, the tick
// rules, connect and disconnect with their results, refresh, delete and the end of a session.
#include "tests/app/system_setting/console_fixture.h"
#include "tests/support/report_log.h"
#include "tests/support/wait.h"

#include "app/isolate/check_status.h"
#include "app/request/promise.h"
#include "app/request/reconnect.h"
#include "app/request/session_reset.h"
#include "app/system_setting/device_list/add_group.h"
#include "app/system_setting/device_list/device_list.h"
#include "app/system_setting/device_list/group_able_data_table.h"
#include "app/system_setting/navigation/log_out.h"
#include "app/system_setting/navigation/system_parameter_navigation.h"
#include "app/tool/codec/printer_status.h"
#include "app/widgets/controls/info_list.h"
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/dialog/alert_dialog.h"

#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <functional>

namespace molv {
namespace {

using test::ConsoleTest;

// Works through the device list's main paths on a store and a simulated print service: ticks
// choose printers, and connect, close, refresh and delete act on them. The outcome is read in
// three places: the shared lists of HttpApi, the notices and busy state the list reports, and the
// requests and handles the simulator holds. Most jobs are awaited to their end; where work goes on
// behind an awaited job, the test waits for the condition instead. SetUp loads the list once, so
// each test starts with rows on show and with the counts of that load still pending.
class DeviceListTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        // A skip in the base SetUp returns from that function only, so the rest has to be left out
        // here as well.
        if (IsSkipped()) return;
        // Registered before the first load, so the counts of that load land in the list too. A
        // test that compares counts empties it first.
        device_state::onCount(&countListener, [this](int n) { counts << n; });
        log = std::make_unique<test::ReportLog>(list().reports());
        load();
    }
    void TearDown() override {
        // The log was built on the list's reports, so it goes before the base class takes the
        // fixture down.
        log.reset();
        ConsoleTest::TearDown();
    }
    // Pending events run first, so that a count still in the queue is included. The exchange
    // leaves the list empty, and the next call gives only what came after this one.
    QList<int> takeCounts() {
        QCoreApplication::processEvents();
        return std::exchange(counts, {});
    }
    // Connects the ticked printers and gives the result rows.
    QList<InfoItem> connectTicked() {
        test::await(list().connectDevice());
        // The rows are copied before the clear empties them. The local name hides the fixture's
        // map from printer letter to row id inside this function.
        const QList<InfoItem> rows = list().results();
        list().clearResults();
        return rows;
    }
    // What the result dialog would show, with its close action.

    QList<int> counts;
    // The object the count callback is registered with. It is declared after counts and so
    // destroyed before the list that the callback writes to.
    QObject countListener;
    // What the device list reports; the settings shell shows it when one is open.
    std::unique_ptr<test::ReportLog> log;
};

TEST_P(DeviceListTest, ShowsTheUsersGroupsAndTheirPrintersOnly) {
    ASSERT_EQ(list().groups().size(), 2);
    // The list keeps this name as it is; the table model shows the same group as "Default group".
    EXPECT_EQ(list().groups()[0].name, "defaultGroupName");
    EXPECT_EQ(list().groups()[1].name, "Line 2");
    EXPECT_EQ(list().shownIds(), ids({"A", "B", "C", "D"}));
    EXPECT_EQ(HttpApi::printerAllList().size(), 4);

    User nobody = *currentUser();
    // A user without groups must empty both the groups and the printers of the load before, not
    // leave the old rows standing.
    nobody.groupIds = QString();
    CurrentUser::set(nobody);
    load();
    EXPECT_TRUE(list().groups().isEmpty());
    EXPECT_TRUE(HttpApi::printerAllList().isEmpty());
}

TEST_P(DeviceListTest, TicksSendTheBatchLengthAndFollowTheShownRows) {
    // Drops the counts of the load in SetUp, so the next take holds only what the tick sent.
    takeCounts();
    tick({"A"});
    EXPECT_TRUE(HttpApi::batchIdsList().isEmpty()) << "A is not connected";
    // The count is the length of the batch, which holds printers both ticked and connected. One
    // tick of the unconnected A therefore sends a single 0, not a 1.
    EXPECT_EQ(takeCounts(), QList<int>{0});
    tick({"B", "C"});
    EXPECT_FALSE(list().selectAll());
    tick({"D"});
    EXPECT_TRUE(list().selectAll()) << "every shown row is ticked; E's group is not shown";
    list().tick(rows["B"], false);
    EXPECT_FALSE(list().selectAll());
    takeCounts();

    list().tickAll(true);
    EXPECT_EQ(list().selectedIds(), ids({"A", "B", "C", "D"})) << "no tick of a row nobody sees";
    // Ticking all sends one count for the whole change, not one for each row.
    EXPECT_EQ(takeCounts(), QList<int>{0});

    // A connected printer stays connected when select-all is cleared.
    list().tickAll(false);
    // The clear before this left no tick, so A is the only printer to connect and the only result
    // row.
    tick({"A"});
    EXPECT_EQ(connectTicked().size(), 1);
    list().tickAll(true);
    // All four rows are ticked now, but A alone is connected, so the batch has one entry.
    EXPECT_EQ(HttpApi::batchIdsList(), ids({"A"}));
    list().tickAll(false);
    EXPECT_TRUE(HttpApi::batchIdsList().isEmpty());
    EXPECT_TRUE(list().selectedIds().isEmpty());
    // Clearing the ticks takes A out of the batch only; the list of connected printers is not
    // touched.
    EXPECT_EQ(HttpApi::connectIdsList(), ids({"A"}));
    load();
    // The loaded row carries the status as an untranslated key. The translation happens when a
    // cell is shown.
    EXPECT_EQ(getPrinterInfoById(rows["A"], HttpApi::printerAllList()).statusText, "connected");
}

TEST_P(DeviceListTest, ThreePrintersOfOneModelConnectInOneDialogAndOneCount) {
    SystemParameterNavigation* shell = openShell();
    ASSERT_NE(shell, nullptr);
    tick({"A", "B", "C"});
    QCoreApplication::processEvents();
    // Three ticks without a connection still make an empty batch, so the shell has heard 0.
    EXPECT_EQ(shell->state()->lastCount(), 0);
    takeCounts();
    test::await(list().connectDevice());
    // The three opens end one by one, yet listeners get one count of 3 after them, not 1, 2 and 3.
    EXPECT_EQ(takeCounts(), QList<int>{3});
    QList<qint64> batch = HttpApi::batchIdsList();
    // Sorted because the batch follows the order in which the connects finished, which can differ
    // from run to run.
    std::sort(batch.begin(), batch.end());
    EXPECT_EQ(batch, ids({"A", "B", "C"})) << "in the order the tasks ended";
    EXPECT_EQ(HttpApi::connectIdsList().size(), 3);
    // With a shell open the results appear in a dialog, and all three rows share a single one.
    ASSERT_EQ(nav.dialogCount(), 1);
    auto* rowsShown = nav.topDialog()->findChild<InfoList*>();
    ASSERT_NE(rowsShown, nullptr);
    ASSERT_EQ(rowsShown->items().size(), 3);
    for (const InfoItem& row : rowsShown->items()) EXPECT_EQ(row.msg, "connected") << row.sn.toStdString();
    // B's version differs from the one A reports, so a version stored on the wrong row would show
    // here.
    EXPECT_EQ(storedRow("B")->version, "V2.1.5") << "the version read is stored";
    // The pages between the device list and AutoSet are there only with printers connected; a new
    // session without any shows just five keys. They are waited for because the shell may still be
    // changing its pages when the connect returns.
    MOLV_WAIT_EQ(shell->state()->shownKeys(), QStringList({"user", "deviceList", "basicSet", "functionTest", "portSet",
                                                           "advancedSet", "adminTools", "AutoSet", "logs", "help"}));
    EXPECT_EQ(system_config::currentModelConfig()->value("ModelName", ""), "ML-420T");
    // Closing the dialog empties the results.
    qobject_cast<AlertToast*>(nav.topDialog())->closeButton()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(list().results().isEmpty());
    EXPECT_EQ(nav.dialogCount(), 0);
}

TEST_P(DeviceListTest, AnOpenThatSaysAlreadyOpenCountsAndOnlyUnconnectedOnesOpen) {
    // Someone else opened B: the service answers 715 with a new handle.
    test::await(promise::printerOpen(reconnect::deviceRecordJson(storedRow("B").value())));
    // A is connected first so that the second press finds one connected and one unconnected
    // printer ticked, and has to open B alone.
    tick({"A"});
    ASSERT_EQ(connectTicked().size(), 1);
    tick({"B"});
    // Taken after A's open and the direct open of B, so the comparison below sees only what the
    // second press sends.
    const int opens = requestCount("PrinterOpen");
    const QList<InfoItem> rowsShown = connectTicked();
    ASSERT_EQ(rowsShown.size(), 1);
    EXPECT_EQ(rowsShown[0], (InfoItem{"Printer B", "connected"}));
    EXPECT_EQ(requestCount("PrinterOpen"), opens + 1) << "A was connected already";
    EXPECT_TRUE(HttpApi::connectIdsList().contains(rows["B"]));
    // An open answered with 715 counts as a success only because it brings a handle, and that
    // handle must be kept for later requests to B.
    EXPECT_FALSE(HttpApi::printerIdMap().value(rows["B"]).isEmpty());
}

TEST_P(DeviceListTest, APrinterWithoutVersionIsClosedAgainAndStaysOut) {
    // With an empty firmware the open itself succeeds and the version read after it fails, so the
    // printer has a handle that must be given back.
    sim.updatePrinter("C", [](sim::Printer& p) { p.firmware.clear(); });
    tick({"C"});
    const QList<InfoItem> rowsShown = connectTicked();
    ASSERT_EQ(rowsShown.size(), 1);
    EXPECT_EQ(rowsShown[0], (InfoItem{"Printer C", "Could not read the firmware version"}));
    EXPECT_TRUE(HttpApi::connectIdsList().isEmpty());
    EXPECT_TRUE(HttpApi::batchIdsList().isEmpty());
    // The close may still be on its way when the connect returns, so the simulator is polled until
    // C has no handle.
    MOLV_WAIT_UNTIL(sim.handleOf("C").empty());
}

// The four presses meet the checks one after the other: nothing ticked, then A and D of two
// models, then D while A of another model is connected, then A which is connected already. Each
// refusal gives one notice, and the list at the end fixes their order.
TEST_P(DeviceListTest, TheChecksRefuseInOrder) {
    test::await(list().connectDevice());
    tick({"A", "D"});
    test::await(list().connectDevice());
    list().tickAll(false);
    tick({"A"});
    connectTicked();
    tick({"D"});
    // A loses its tick here because A and D together would be stopped by the one-model check
    // before the check on connected printers is reached.
    list().tick(rows["A"], false);
    test::await(list().connectDevice());
    tick({"A"});
    list().tick(rows["D"], false);
    test::await(list().connectDevice());
    EXPECT_EQ(log->notices,
              QStringList({"Tick a printer first", "Tick printers of one model only",
                           "Printers of another model are connected", "The ticked printers are connected already"}));
    // D never got in: the refused presses left the connections as the one good connect made them.
    EXPECT_EQ(HttpApi::connectIdsList(), ids({"A"}));
}

TEST_P(DeviceListTest, ASecondPressWhileConnectingDoesNothing) {
    // A's open is held back for 200 ms, which keeps the first connect running while the two
    // further presses come in.
    sim.addFault(sim::Fault{sim::Fault::Kind::Delay, "PrinterOpen", "A", 1, 200});
    tick({"A", "B"});
    // The task runs on its own up to its first wait, so the list is busy as soon as the call
    // returns, before anything awaits it.
    auto first = list().connectDevice();
    EXPECT_TRUE(list().isBusy());
    test::await(list().connectDevice());
    // A disconnect is turned away in the same manner, otherwise it could close printers the
    // running connect has just opened.
    test::await(list().closeDevice());
    test::await(std::move(first));
    EXPECT_FALSE(list().isBusy());
    // One open each for A and B; a second connect that got through would have raised this to more.
    EXPECT_EQ(requestCount("PrinterOpen"), 2);
    EXPECT_EQ(list().results().size(), 2);
    EXPECT_EQ(HttpApi::connectIdsList().size(), 2);
}

TEST_P(DeviceListTest, RefreshDropsASilencedPrinterAndKeepsTheConnectedTicks) {
    tick({"A", "B"});
    connectTicked();
    // C is ticked after the connect, which makes it the one row that is ticked but not connected
    // when the refresh starts.
    tick({"C"});
    // B no longer answers as an attached printer, so the status check of the refresh has to drop
    // it from the connections and from the batch.
    sim.updatePrinter("B", [](sim::Printer& p) { p.attached = false; });
    test::await(list().refresh());
    EXPECT_EQ(HttpApi::connectIdsList(), ids({"A"}));
    EXPECT_EQ(HttpApi::batchIdsList(), ids({"A"}));
    EXPECT_FALSE(list().selectedIds().contains(rows["C"])) << "C was ticked but not connected";
    EXPECT_EQ(list().shownIds().size(), 4);
    EXPECT_EQ(log->busyLabels.last(), molv::tr(QStringLiteral("checkingConnectStatus")));
    EXPECT_FALSE(log->busy);
}

TEST_P(DeviceListTest, ARefreshAgainstASilentServiceShowsTheGroupsAgainAndSaysWhoWasDropped) {
    tick({"A", "B"});
    connectTicked();
    auto& s = Settings::instance();
    // Each of the three timeouts is cut to 150 ms, so that a request without an answer fails
    // quickly and the refresh ends within the test's time.
    for (const char* name : {HttpClient::kConnectTimeout, HttpClient::kSendTimeout, HttpClient::kReceiveTimeout})
        s.setTimeoutMs(QLatin1String(name), 150);
    sim.addFault(sim::Fault{sim::Fault::Kind::NoReply, "", "", -1, 600});
    log->notices.clear();
    test::await(list().refresh());
    EXPECT_TRUE(HttpApi::connectIdsList().isEmpty());
    EXPECT_EQ(list().shownIds().size(), 4) << "the groups and their rows are read again";
    EXPECT_EQ(list().groups().size(), 2);
    const QStringList& notices = log->notices;
    // Both printers are dropped in one check and share one notice. Their order in it is not fixed,
    // so the names are looked for separately.
    ASSERT_EQ(notices.size(), 1) << notices.join(u'|').toStdString();
    EXPECT_TRUE(notices[0].startsWith(molv::tr(QStringLiteral("printersDropped"))));
    EXPECT_TRUE(notices[0].contains(QStringLiteral("Printer A")) && notices[0].contains(QStringLiteral("Printer B")))
        << notices[0].toStdString();
    EXPECT_FALSE(log->busy);
}

TEST_P(DeviceListTest, StoreFailuresOfTheListAreShownNotSwallowed) {
    // The printers' table is gone: every read and every delete of printers fails.
    test::await(store.client().executeRaw(QStringLiteral("DROP TABLE `tb_device`")));
    // The tick still works because the rows were loaded before the table was dropped.
    tick({"A"});
    log->notices.clear();
    test::await(list().deleteSelected());
    // The failed delete is reported with the name of its printer, not as a bare store error.
    EXPECT_EQ(log->notices, QStringList{QStringLiteral("Printer A: ") + molv::tr(QStringLiteral("storeWriteFailed"))});
    EXPECT_EQ(list().selectedIds(), ids({"A"})) << "the ticks stay for another try";

    log->notices.clear();
    test::await(list().refresh());
    // Looks for the message among all notices, since the refresh may report other things beside
    // the failed read.
    EXPECT_TRUE(log->notices.contains(molv::tr(QStringLiteral("storeReadFailed"))))
        << log->notices.join(u'|').toStdString();
    EXPECT_FALSE(log->busy);

    // No store client at all (between two logins): a message, not a crash.
    const std::shared_ptr<AppPrismaClient> client = DataBaseInfo::prisma();
    // The client is taken away for this one load and put back right after it, before the notices
    // are compared.
    DataBaseInfo::setPrisma(nullptr);
    log->notices.clear();
    load();
    DataBaseInfo::setPrisma(client);
    EXPECT_EQ(log->notices, QStringList{molv::tr(QStringLiteral("storeReadFailed"))});
}

// The load's log names the connected printers by id and each group's printers, in the table's order.
TEST_P(DeviceListTest, TheLoadLogsTheConnectedIdsAndEveryGroupsItems) {
    tick({"B", "A"});
    connectTicked();
    load();
    const QString logged = test::readFile(LogUtils::logFilePath());
    const QString connected = QStringLiteral(" ***_getDeviceList*** connect Id is ----------> [%1, %2]");
    // A and B may finish connecting in either order, so both ways of writing the two ids are
    // accepted.
    const QString first = connected.arg(rows["A"]).arg(rows["B"]);
    const QString second = connected.arg(rows["B"]).arg(rows["A"]);
    EXPECT_TRUE(logged.contains(first) || logged.contains(second)) << logged.toStdString();
    EXPECT_TRUE(
        logged.contains(QStringLiteral("groupItems[%1, %2, %3]\r\n").arg(rows["A"]).arg(rows["B"]).arg(rows["C"])))
        << logged.toStdString();
    // D is the only printer of the second group, so its line holds a single id.
    EXPECT_TRUE(logged.contains(QStringLiteral("groupItems[%1]\r\n").arg(rows["D"]))) << logged.toStdString();
    // The log also holds earlier loads, so the last positions are compared: the end line of the
    // latest load must follow its last group line.
    EXPECT_LT(logged.lastIndexOf(QStringLiteral("groupItems")),
              logged.lastIndexOf(QStringLiteral("***_getDeviceList*** end")));
}

TEST_P(DeviceListTest, DisconnectWithAnErrorCodeStillLeavesTheLists) {
    tick({"A", "B", "C"});
    // C is ticked and unticked again, so only A and B connect. It is ticked once more afterwards
    // to show that a disconnect passes over a printer that is not connected.
    list().tick(rows["C"], false);
    connectTicked();
    tick({"C"});
    // The service answers A's close with an error. An answer of any code ends the connection, so A
    // must leave the lists just as B does.
    sim.addFault(sim::Fault{sim::Fault::Kind::Code, "PrinterClose", "A", 1, 0, 500, -308, "ERROR_INVALID_HANDLE"});
    takeCounts();
    test::await(list().closeDevice());
    QList<InfoItem> rowsShown = list().results();
    // Result rows come in the order the closes ended, so they are sorted by name before they are
    // compared by index.
    std::sort(rowsShown.begin(), rowsShown.end(), [](const InfoItem& a, const InfoItem& b) { return a.sn < b.sn; });
    ASSERT_EQ(rowsShown.size(), 2) << "C was not connected";
    EXPECT_EQ(rowsShown[0].sn, "Printer A");
    // A's row tells the error instead of claiming a clean disconnect, although the printer is out
    // of the lists.
    EXPECT_NE(rowsShown[0].msg, "disconnected");
    EXPECT_EQ(rowsShown[1], (InfoItem{"Printer B", "disconnected"}));
    EXPECT_TRUE(HttpApi::connectIdsList().isEmpty());
    EXPECT_TRUE(HttpApi::printerIdMap().isEmpty());
    // The handle is forgotten but the status entry for A stays in its own map.
    EXPECT_TRUE(HttpApi::printerIdStatusMap().contains(rows["A"]));
    EXPECT_EQ(list().selectedIds().size(), 3) << "the ticks stay";
    // Both printers leave in one step with one count of 0, although three ticks are still set.
    EXPECT_EQ(takeCounts(), QList<int>{0});
}

// Each body has a code that a loose reader could take for success. 4294967296 is 2 to the power
// 32, so cut down to 32 bits it would become 0, the code of a good reply; the text "0" and the
// real 0.0 would turn into 0 just as easily.
TEST_P(DeviceListTest, AnOpenOrCloseReplyWithoutAWholeCodeFailsThatPrinter) {
    // A code that is missing, a text, a real or wider than an int is no success and no known error.
    const char* const bodies[] = {R"({"msg":"no code"})", R"({"code":4294967296,"printerid":"h"})",
                                  R"({"code":"0","printerid":"h"})", R"({"code":0.0,"printerid":"h"})"};
    // Puts the body in place of one reply only, to A's next request of that name, so every pass of
    // a loop has to set it again.
    const auto answer = [this](const char* funcname, const char* body) {
        sim::Fault fault{sim::Fault::Kind::NonJson, funcname, "A", 1};
        fault.body = body;
        sim.addFault(fault);
    };
    tick({"A"});
    for (const char* body : bodies) {
        answer("PrinterOpen", body);
        const QList<InfoItem> shown = connectTicked();
        ASSERT_EQ(shown.size(), 1) << body;
        EXPECT_EQ(shown[0], (InfoItem{"Printer A", "unknown"})) << body;
        EXPECT_FALSE(HttpApi::connectIdsList().contains(rows["A"])) << body;
    }
    // Each pass connects anew, because a close answered with an unusable code still disconnects
    // the printer while its row says "unknown".
    for (const char* body : bodies) {
        ASSERT_EQ(connectTicked(), (QList<InfoItem>{{"Printer A", "connected"}})) << body;
        answer("PrinterClose", body);
        test::await(list().closeDevice());
        EXPECT_EQ(list().results(), (QList<InfoItem>{{"Printer A", "unknown"}})) << body;
        list().clearResults();
        EXPECT_TRUE(HttpApi::connectIdsList().isEmpty()) << body;
    }
}

TEST_P(DeviceListTest, DeletingAConnectedPrinterLetsTheNextConnectWork) {
    tick({"A"});
    connectTicked();
    test::await(list().deleteSelected());
    EXPECT_FALSE(storedRow("A").has_value());
    EXPECT_TRUE(HttpApi::connectIdsList().isEmpty());
    EXPECT_TRUE(HttpApi::printerIdMap().isEmpty());
    // The list reads its rows again after the delete, and that may outlast the awaited call. A
    // connect pressed while the list is busy would do nothing.
    MOLV_WAIT_UNTIL(!log->busy);
    MOLV_WAIT_EQ(list().shownIds(), ids({"B", "C", "D"}));
    tick({"B"});
    const QList<InfoItem> rowsShown = connectTicked();
    ASSERT_EQ(rowsShown.size(), 1);
    EXPECT_EQ(rowsShown[0].msg, "connected");

    // Without the right nothing is deleted, whatever the page showed.
    User plain = *currentUser();
    plain.addDelFlag = 0;
    CurrentUser::set(plain);
    // B is ticked and connected at this point, so only the missing right keeps it from being
    // deleted.
    test::await(list().deleteSelected());
    EXPECT_TRUE(storedRow("B").has_value());
}

TEST_P(DeviceListTest, ADeleteTheStoreRefusesLeavesThePrinterConnectedOnAHandleThatWorks) {
    tick({"A"});
    connectTicked();
    // Kept to show later that the refused delete left the very same handle, not a new one from a
    // re-open.
    const QString handle = HttpApi::printerIdMap().value(rows["A"]);
    ASSERT_FALSE(handle.isEmpty());
    // The store refuses the delete: a trigger on MariaDB, a read-only connection on SQLite.
    const bool mariaDb = provider() == PrismaProvider::mysql;
    test::await(store.client().executeRaw(
        mariaDb ? QStringLiteral("CREATE TRIGGER keep_devices BEFORE DELETE ON tb_device FOR EACH ROW "
                                 "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'kept'")
                : QStringLiteral("PRAGMA query_only = ON")));
    // Forgets the requests of the connect, so the check for closes below sees only what the delete
    // sent.
    sim.clearRequests();
    log->notices.clear();
    test::await(list().deleteSelected());
    // The read-only setting would also refuse later writes, such as the version stored by the
    // connect at the end. The trigger stops deletes only and can stay.
    if (!mariaDb) test::await(store.client().executeRaw(QStringLiteral("PRAGMA query_only = OFF")));
    EXPECT_EQ(log->notices, QStringList{QStringLiteral("Printer A: ") + molv::tr(QStringLiteral("storeWriteFailed"))});
    EXPECT_TRUE(storedRow("A").has_value());
    EXPECT_TRUE(sim.requests("PrinterClose").empty()) << "nothing is closed before the store confirmed";
    EXPECT_EQ(HttpApi::printerIdMap().value(rows["A"]), handle);
    // The refused delete leaves A in the batch and ticked, so the operator can go on working with
    // it or try again.
    EXPECT_EQ(HttpApi::batchIdsList(), ids({"A"}));
    EXPECT_EQ(list().selectedIds(), ids({"A"}));
    // The handle still works: a disconnect closes it cleanly, and a connect after it opens anew.
    test::await(list().closeDevice());
    EXPECT_EQ(list().results(), (QList<InfoItem>{{"Printer A", "disconnected"}}));
    list().clearResults();
    EXPECT_EQ(connectTicked(), (QList<InfoItem>{{"Printer A", "connected"}}));
}

TEST_P(DeviceListTest, AReopenWhileARefreshReadsTheStoreFindsTheSelectedPrinters) {
    tick({"A", "B"});
    connectTicked();
    takeCounts();
    // The re-open (the one a form write starts after its end) begins when the refresh's check has
    // told its count, while the refresh reads the rows from the store.
    std::optional<QCoro::Task<QList<connectResult>>> reopen;
    QObject atCheck;
    const QMetaObject::Connection atCheckConnection = device_state::onCount(&atCheck, [&reopen](int) {
        // Only the first count starts the re-open. Later counts, including any the re-open itself
        // causes, must not put a new task in place of the one still running.
        if (!reopen) reopen.emplace(reconnect::reconnect());
    });
    test::await(list().refresh());
    // Without this check a refresh that sent no count would lead to reading an empty optional on
    // the next line.
    ASSERT_TRUE(reopen.has_value());
    const QList<connectResult> reopened = test::await(std::move(*reopen));
    // The callback refers to local variables, so it is taken off as soon as the re-open is done.
    QObject::disconnect(atCheckConnection);
    // Both printers must be found though the refresh was replacing the rows meanwhile. A shorter
    // result would mean that the re-open saw a half-read list.
    EXPECT_EQ(reopened.size(), 2);
    for (const connectResult& r : reopened) EXPECT_TRUE(r.ok) << r.id;
    const auto sorted = [](QList<qint64> l) {
        std::sort(l.begin(), l.end());
        return l;
    };
    EXPECT_EQ(sorted(HttpApi::batchIdsList()), sorted(ids({"A", "B"})));
    EXPECT_EQ(sorted(HttpApi::connectIdsList()), sorted(ids({"A", "B"})));
    MOLV_WAIT_EQ(list().shownIds().size(), 4);
}

TEST_P(DeviceListTest, ASessionsWorkWritesNothingIntoTheNext) {
    sim.addFault(sim::Fault{sim::Fault::Kind::Delay, "PrinterOpen", "A", 1, 200});
    tick({"A"});
    auto running = list().connectDevice();
    // The session ends while A's open is still held back, so its answer arrives when the lists
    // already belong to the next session.
    session_reset::closeAndEmpty();
    test::await(std::move(running));
    EXPECT_TRUE(HttpApi::connectIdsList().isEmpty());
    EXPECT_TRUE(HttpApi::printerIdMap().isEmpty());
    EXPECT_TRUE(list().results().isEmpty());
    EXPECT_TRUE(list().selectedIds().isEmpty());
    // The late open did get a handle from the service. It may not enter the new session's lists,
    // so it has to be closed instead.
    MOLV_WAIT_UNTIL(sim.handleOf("A").empty());
}

TEST_P(DeviceListTest, ASessionEndedMidJobLeavesTheNextOneEmptyIdleAndFreeToConnect) {
    // The delay is used up by one open, that of the connect case; the refresh and the load run
    // without it.
    sim.addFault(sim::Fault{sim::Fault::Kind::Delay, "PrinterOpen", "A", 1, 200});
    const struct {
        const char* job;
        std::function<QCoro::Task<void>()> start;
    } cases[] = {
        {"connect",
         [this] {
             tick({"A"});
             return list().connectDevice();
         }},
        {"refresh", [this] { return list().refresh(); }},
        {"load", [this] { return list().getDeviceList(); }},
    };
    for (const auto& c : cases) {
        // The session end of the pass before emptied everything, so each job starts from a freshly
        // loaded list.
        load();
        ASSERT_EQ(list().shownIds().size(), 4) << c.job;
        log->notices.clear();
        QCoro::Task<void> running = c.start();
        // The job has run only to its first wait here, so the session ends in the middle of it.
        session_reset::closeAndEmpty();
        EXPECT_FALSE(log->busy) << c.job << ": the ended session's overlay closes with it";
        // Lets the outdated job run to its end. Everything checked after this shows what it wrote
        // when it resumed, which must be nothing.
        test::await(std::move(running));
        EXPECT_TRUE(list().groups().isEmpty()) << c.job;
        EXPECT_TRUE(list().results().isEmpty()) << c.job;
        EXPECT_TRUE(HttpApi::connectIdsList().isEmpty()) << c.job;
        EXPECT_TRUE(HttpApi::printerIdMap().isEmpty()) << c.job;
        EXPECT_FALSE(list().isBusy()) << c.job;
        EXPECT_FALSE(log->busy) << c.job;
        // The operator of the next session must not see a message about a job that was started
        // before.
        EXPECT_TRUE(log->notices.isEmpty()) << c.job << ": " << log->notices.join(u'|').toStdString();
    }
    MOLV_WAIT_UNTIL(sim.handleOf("A").empty());

    // The next session connects at once.
    load();
    tick({"A"});
    EXPECT_EQ(connectTicked(), (QList<InfoItem>{{"Printer A", "connected"}}));
}

TEST_P(DeviceListTest, AConnectWhosePageClosedStillWritesTheDeviceStateAndTheShellShowsIt) {
    SystemParameterNavigation* shell = openShell();
    ASSERT_NE(shell, nullptr);
    // The guarded pointer turns null when the page is destroyed, which lets the test prove that
    // the page is really gone.
    QPointer<DeviceList> page = shell->findChild<DeviceList*>();
    ASSERT_TRUE(page);
    sim.addFault(sim::Fault{sim::Fault::Kind::Delay, "PrinterOpen", "A", 1, 200});
    tick({"A"});
    // The click gives no task to await, so the end of the connect is seen further down by polling
    // the busy flag.
    page->connectButton()->click();
    EXPECT_TRUE(OverlayHost::isLoadingShown());
    shell->state()->onTap(7); // the logs page replaces the device list's

    // A plain run of events can leave deferred deletes waiting, so they are sent by hand and the
    // page is gone at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(page);
    MOLV_WAIT_UNTIL(!list().isBusy());
    EXPECT_EQ(HttpApi::connectIdsList(), ids({"A"}));
    EXPECT_EQ(HttpApi::batchIdsList(), ids({"A"}));
    EXPECT_FALSE(OverlayHost::isLoadingShown());
    // The result comes up over the shell: reporting does not depend on the page that started the
    // connect.
    ASSERT_EQ(nav.dialogCount(), 1);
    auto* rowsShown = nav.topDialog()->findChild<InfoList*>();
    ASSERT_NE(rowsShown, nullptr);
    EXPECT_EQ(rowsShown->items(), (QList<InfoItem>{{"Printer A", "connected"}}));
}

TEST_P(DeviceListTest, LogOutLeavesTheNextUserNoTicksOrPages) {
    SystemParameterNavigation* shell = openShell();
    tick({"A", "B"});
    test::await(list().connectDevice());
    MOLV_WAIT_UNTIL(shell->state()->shownKeys().contains("basicSet"));
    // The result dialog of the connect is closed first, as an operator would do before logging
    // out.
    nav.closeDialog(nav.topDialog());
    // The log-out stops the store client in use; this test's store serves the next login.
    const std::shared_ptr<AppPrismaClient> kept = DataBaseInfo::prisma();
    DataBaseInfo::setPrisma(std::make_shared<AppPrismaClient>(PrismaProvider::sqlite, QString()));
    log_out::logOut(shell);
    DataBaseInfo::setPrisma(kept);
    EXPECT_EQ(toasts.last(), "退出成功");
    EXPECT_TRUE(HttpApi::batchIdsList().isEmpty());
    EXPECT_TRUE(HttpApi::connectIdsList().isEmpty());
    EXPECT_TRUE(list().selectedIds().isEmpty());
    EXPECT_FALSE(list().selectAll());
    // Only the login page is left, so nobody can step back into the pages of the user who logged
    // out.
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_EQ(nav.topPage()->objectName(), "loginPage");
    EXPECT_TRUE(currentUser().has_value()) << "the row stays until the next login";
    // The log-out does not wait for the closes, so the simulator is polled until both handles are
    // gone.
    MOLV_WAIT_UNTIL(sim.handleOf("A").empty() && sim.handleOf("B").empty());

    nav.replaceStack({QStringLiteral("system_setting")});
    QCoreApplication::processEvents();
    auto* next = qobject_cast<SystemParameterNavigation*>(nav.topPage());
    ASSERT_NE(next, nullptr);
    // Without a connected printer the new shell offers only these five pages; basicSet, seen
    // before the log-out, is gone.
    EXPECT_EQ(next->state()->shownKeys(), QStringList({"user", "deviceList", "AutoSet", "logs", "help"}));
    MOLV_WAIT_EQ(list().shownIds().size(), 4);
    EXPECT_TRUE(list().selectedIds().isEmpty());
}

TEST_P(DeviceListTest, ShownStatusesFollowALanguageSwitchAtOnce) {
    // Builds a 20-byte status with two bytes set. In this test 0x20 in byte 17 reads as "uncover"
    // and 0x10 in byte 18 as "labelEnd"; all zeros is a normal printer.
    const auto statusBytes = [](std::uint8_t byte17, std::uint8_t byte18) {
        sim::Bytes bytes(20, 0);
        bytes[17] = byte17;
        bytes[18] = byte18;
        return bytes;
    };
    sim.updatePrinter("B", [&](sim::Printer& p) { p.status = statusBytes(0x20, 0); }); // cover open
    tick({"A", "B"});
    connectTicked();
    DeviceList page;
    DeviceTableModel* model = page.table()->tableModel();
    // The row is looked up on every call, because a load in between may move the printers.
    const auto shown = [&](const char* id) { return model->index(model->rowOf(rows[id]), 0).data().toString(); };
    const auto expectShown = [&](const char* condition) {
        EXPECT_EQ(shown("A"), molv::tr(QStringLiteral("connected")));
        EXPECT_EQ(shown("B"), printer_info::shortStatus(molv::tr(QLatin1String(condition))));
        EXPECT_EQ(shown("C"), molv::tr(QStringLiteral("noConnected")));
    };
    MOLV_WAIT_EQ(shown("B"), printer_info::shortStatus(molv::tr(QStringLiteral("uncover"))));
    expectShown("uncover");
    Translator::instance().setLocale(QStringLiteral("ru_RU"));
    // Checked with no wait and no load after the switch: the model must translate the stored
    // status key on display, not keep a finished text.
    expectShown("uncover");
    // A fixed text is needed as well, since the helper translates both sides and would also pass
    // if the key had no translation.
    EXPECT_EQ(shown("B"), QStringLiteral("Крышка открыта"));
    // The status check stores what it finds the same way.
    sim.updatePrinter("B", [&](sim::Printer& p) { p.status = statusBytes(0, 0x10); }); // out of labels
    test::await(check_status::openIsolate());
    load();
    // The count notice of the check may start a newer load that the awaited one gives way to.
    MOLV_WAIT_EQ(shown("B"), printer_info::shortStatus(molv::tr(QStringLiteral("labelEnd"))));
    Translator::instance().setLocale(QStringLiteral("ja_JP"));
    expectShown("labelEnd");
    EXPECT_EQ(shown("B"), QStringLiteral("ラベル切れ"));
}

TEST_P(DeviceListTest, TheTableShowsGroupsAndCellsAndTicksThroughTheModel) {
    tick({"A"});
    connectTicked();
    DeviceList page;
    page.resize(1000, 600);
    DeviceTableModel* model = page.table()->tableModel();
    // The page's own load brings the stored version.
    MOLV_WAIT_EQ(model->index(model->rowOf(rows["A"]), 5).data().toString(), QStringLiteral("V2.1.4"));
    // Two group rows and four printer rows.
    EXPECT_EQ(model->rowCount(), 6);
    EXPECT_TRUE(model->isGroupRow(0));
    EXPECT_EQ(model->index(0, 0).data().toString(), "Default group");
    const int a = model->rowOf(rows["A"]);
    const int b = model->rowOf(rows["B"]);
    EXPECT_EQ(model->index(a, 0).data().toString(), "Connected");
    EXPECT_EQ(model->index(b, 0).data().toString(), "Not connected");
    EXPECT_EQ(model->index(a, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(model->index(a, 3).data().toString(), "USB");
    EXPECT_EQ(model->index(a, 4).data().toString(), "SN-A");
    // A tick set through the model must reach the shared list, which is where connect and delete
    // read the selection.
    model->setData(model->index(b, 0), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(list().selectedIds(), ids({"A", "B"}));
    QCheckBox* all = page.table()->selectAllHeader()->box();
    EXPECT_FALSE(all->isChecked());
    all->click();
    // The header box ticks the rows that were still open, C and D, and keeps A and B.
    EXPECT_EQ(list().selectedIds().size(), 4);
    EXPECT_TRUE(all->isChecked());
    // With the right to add and delete the page offers three tools; the user without it, further
    // down, gets only the third.
    EXPECT_EQ(page.toolIds(), QList<int>({1, 2, 3}));

    TbDevice com;
    com.interface = 1;
    TbDevice net;
    net.interface = 2;
    net.ip = QStringLiteral("10.0.0.7");
    EXPECT_EQ(device_table::interfaceText(com), "COM");
    EXPECT_EQ(device_table::interfaceText(net), "IP: 10.0.0.7");
    // A network printer without an address shows the bare label instead of failing on the missing
    // value.
    net.ip.reset();
    EXPECT_EQ(device_table::interfaceText(net), "IP: ");

    User plain = *currentUser();
    plain.addDelFlag = 0;
    CurrentUser::set(plain);
    DeviceList restricted;
    EXPECT_EQ(restricted.toolIds(), QList<int>({3}));
}

// Rows that come and go between loads (another console shares the store) are inserted and
// removed one range at a time, a tick changes its own row, and only a list with no row in common
// with the shown one resets the table.
TEST_P(DeviceListTest, TheTableMovesSingleRowsAndResetsOnlyForANewList) {
    DeviceList page;
    DeviceTableModel* model = page.table()->tableModel();
    MOLV_WAIT_EQ(model->rowCount(), 6);
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);

    const qint64 added = addDevice("E", 1);
    load();
    // The signal carries the parent, the first row and the last row. First and last both equal the
    // new row, so exactly one row was inserted.
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), model->rowOf(added));
    EXPECT_EQ(inserted[0][2].toInt(), model->rowOf(added));
    EXPECT_EQ(model->rowCount(), 7);

    // Read before the delete, because the model gives -1 for a printer it no longer holds.
    const int rowOfB = model->rowOf(rows["B"]);
    TbDeviceWhereInput whereB;
    whereB.id = IntFilter{std::vector<std::int64_t>{rows["B"]}};
    // Deleted straight in the store, past the list, as another console would do it. The list
    // learns of it only with the next load.
    test::await(store.client().tbDevice().deleteMany(whereB));
    load();
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][1].toInt(), rowOfB);
    EXPECT_EQ(removed[0][2].toInt(), rowOfB);
    EXPECT_EQ(model->rowOf(rows["B"]), -1);
    EXPECT_EQ(model->rowCount(), 6);

    // The loads may have sent changes of their own, and only the one made by the tick is to be
    // counted.
    changed.clear();
    const int rowOfA = model->rowOf(rows["A"]);
    list().tick(rows["A"], true);
    ASSERT_EQ(changed.count(), 1);
    // Top left and bottom right of the change lie in A's row, so the other rows are not redrawn.
    EXPECT_EQ(changed[0][0].toModelIndex().row(), rowOfA);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), rowOfA);
    EXPECT_EQ(model->index(rowOfA, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(resets.count(), 0);

    User other = *currentUser();
    // Switches to the group the user could not see until now. Its heading and single printer make
    // the two rows expected below, and none of them was on show before.
    other.groupIds = QString::number(hidden);
    CurrentUser::set(other);
    load();
    // The tick's count notice may start a newer load that the awaited one gives way to.
    MOLV_WAIT_EQ(model->rowCount(), 2);
    EXPECT_EQ(resets.count(), 1) << "no row in common: the list is new";
    // The insert and delete counts stand where they were, so the new list came through the reset
    // alone.
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(removed.count(), 1);
}

TEST_P(DeviceListTest, TheGroupButtonOpensTheGroupDialogOverTheShell) {
    SystemParameterNavigation* shell = openShell();
    ASSERT_NE(shell, nullptr);
    auto* page = shell->findChild<DeviceList*>();
    ASSERT_NE(page, nullptr);
    auto* button = page->findChild<QWidget*>(QStringLiteral("addNewGroup"));
    ASSERT_NE(button, nullptr);
    // The dialog count is compared with its value before the click, so a dialog that was already
    // open does not matter.
    const int before = nav.dialogCount();
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(nav.dialogCount(), before + 1);
    EXPECT_NE(qobject_cast<AddGroup*>(nav.topDialog()), nullptr);
}

// Every test runs once on SQLite and once on the mysql provider, since the two stores refuse and
// order things in their own ways.
INSTANTIATE_TEST_SUITE_P(Store, DeviceListTest, testing::Values(PrismaProvider::sqlite, PrismaProvider::mysql),
                         test::providerName);

} // namespace
} // namespace molv
