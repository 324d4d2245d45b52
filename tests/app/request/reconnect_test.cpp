#include "app/request/reconnect.h"

#include "app/request/printer_list.h"
#include "tests/app/request/sim_link_fixture.h"

#include <QEventLoop>
#include <QTimer>

using namespace molv;

namespace {
struct ReconnectTest : test::SimLinkTest {};

sim::Printer usbPrinter(const std::string& id, bool attached) {
    sim::Printer p;
    p.id = id;
    p.kind = sim::PrinterKind::Usb;
    p.name = "USB " + id;
    p.sn = "SN-" + id;
    p.attached = attached;
    return p;
}
Item usbItem(qint64 id, const QString& sn) {
    Item item;
    item.deviceRecord.id = id;
    item.deviceRecord.name = QStringLiteral("USB %1").arg(id);
    item.deviceRecord.interface = 0;
    item.deviceRecord.sn = sn;
    return item;
}
// Runs the event loop for a short while.
void spin() {
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
}
} // namespace

TEST_F(ReconnectTest, ReopensEverySelectedPrinterUnderANewHandleAndAnnouncesTheCount) {
    sim.addPrinter(netPrinter("a", 9101));
    sim.addPrinter(netPrinter("b", 9102));
    startSim();
    const QString oldA = connect(netItem(1, 9101));
    const QString oldB = connect(netItem(2, 9102));
    listenToCounts();
    sim.clearRequests();

    const QList<connectResult> results = test::await(reconnect::reconnect());
    ASSERT_EQ(results.size(), 2);
    for (const connectResult& r : results) EXPECT_TRUE(r.ok) << r.id;
    EXPECT_EQ(requestCount("PrinterClose"), 2);
    EXPECT_EQ(requestCount("PrinterOpen"), 2);
    EXPECT_EQ(requestCount("SetDelayTime"), 2);
    EXPECT_EQ(HttpApi::printerIdMap().value(1), QString::fromStdString(sim.handleOf("a")));
    EXPECT_NE(HttpApi::printerIdMap().value(1), oldA);
    EXPECT_EQ(HttpApi::batchIdsList(), QList<qint64>({1, 2}));
    EXPECT_EQ(counts(), QList<int>({2}));
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(ReconnectTest, AnAlreadyOpenPrinterAnswering715CountsAsOpened) {
    sim.addPrinter(netPrinter("a", 9101));
    startSim();
    const Item item = netItem(1, 9101);
    connect(item);
    sim.clearRequests();
    // Opening without closing first: the service answers 715 with a new handle.
    const connectResult result = test::await(reconnect::connectPrinter(1, item));
    EXPECT_TRUE(result.ok);
    ASSERT_EQ(requestCount("PrinterOpen"), 1);
    EXPECT_EQ(HttpApi::printerIdMap().value(1), QString::fromStdString(sim.handleOf("a")));
    const auto delays = sim.requests("SetDelayTime");
    ASSERT_EQ(delays.size(), 1u);
    EXPECT_EQ(delays[0].handle, sim.handleOf("a"));
    EXPECT_EQ(HttpApi::batchIdsList(), QList<qint64>({1}));
}

TEST_F(ReconnectTest, MinusThreeSeventyTwoEndsAtOnceOtherFailuresAfterThreeAttempts) {
    test::useBuiltTranslations();
    sim.addPrinter(usbPrinter("u", false)); // unplugged: the service answers -372
    sim.addPrinter(netPrinter("n", 9101));
    startSim();
    device_state::replaceRows({usbItem(1, "SN-u"), netItem(2, 9101)});
    select(1, "stale-1");
    select(2, "stale-2");
    device_state::setStatusText(2, "Connected");
    sim.addFault({.kind = sim::Fault::Kind::Code, .funcname = "PrinterOpen", .printer = "n", .code = -311});
    listenToCounts();

    const QList<connectResult> results = test::await(reconnect::reconnect());
    ASSERT_EQ(results.size(), 2);
    for (const connectResult& r : results) EXPECT_FALSE(r.ok) << r.id;
    int usbOpens = 0, netOpens = 0;
    for (const auto& r : sim.requests("PrinterOpen")) (r.printer == "u" ? usbOpens : netOpens)++;
    EXPECT_EQ(usbOpens, 1);
    EXPECT_EQ(netOpens, 3);
    EXPECT_TRUE(HttpApi::batchIdsList().isEmpty());
    EXPECT_TRUE(HttpApi::connectIdsList().isEmpty());
    EXPECT_TRUE(HttpApi::printerIdMap().isEmpty());
    EXPECT_EQ(HttpApi::printerIdStatusMap().value(2), "Connected");
    EXPECT_EQ(requestCount("SetDelayTime"), 0);
    ASSERT_EQ(toasts.size(), 2);
    EXPECT_TRUE(toasts.join('|').contains("USB 1"));
    EXPECT_TRUE(toasts.join('|').contains("Printer 2"));
    EXPECT_EQ(counts(), QList<int>({0}));
}

// The printer is opened again no sooner than the pause after its close arrived, every time (a
// coarse timer may end a pause early).
TEST_F(ReconnectTest, TheOpenArrivesNoSoonerThanThePauseAfterTheClose) {
    Settings::instance().setTimeoutMs(QLatin1String(reconnect::kReopenPause), reconnect::kReopenPauseMs);
    sim.addPrinter(netPrinter("a", 9101));
    startSim();
    connect(netItem(1, 9101));
    for (int run = 0; run < 8; ++run) {
        sim.clearRequests();
        ASSERT_TRUE(test::await(reconnect::reconnectTask(1)).ok) << run;
        const auto closes = sim.requests("PrinterClose");
        const auto opens = sim.requests("PrinterOpen");
        ASSERT_EQ(closes.size(), 1u);
        ASSERT_EQ(opens.size(), 1u);
        EXPECT_GE(opens[0].received - closes[0].received, std::chrono::milliseconds(reconnect::kReopenPauseMs))
            << "run " << run;
    }
}

TEST_F(ReconnectTest, APrinterWithoutAHandleIsNotOkAndStaysSelected) {
    startSim();
    addRow(netItem(1, 9101));
    select(1, QString());
    listenToCounts();
    const QList<connectResult> results = test::await(reconnect::reconnect());
    EXPECT_EQ(results, QList<connectResult>({{1, false}}));
    EXPECT_TRUE(sim.requests().empty());
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_EQ(HttpApi::batchIdsList(), QList<qint64>({1}));
    EXPECT_EQ(counts(), QList<int>({1}));
}

TEST_F(ReconnectTest, APrinterWithoutItsRowIsDroppedNotLeftWithADeadHandle) {
    sim.addPrinter(netPrinter("a", 9101));
    startSim();
    const QString handle = connect(netItem(1, 9101));
    device_state::replaceRows({}); // the device list reloaded without it
    const connectResult result = test::await(reconnect::reconnectTask(1));
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(sim.requests("PrinterOpen").size() == 1); // only the one of connect()
    EXPECT_FALSE(HttpApi::printerIdMap().contains(1));
    EXPECT_TRUE(HttpApi::batchIdsList().isEmpty());
    EXPECT_EQ(toasts.size(), 1);
}

TEST_F(ReconnectTest, Reconnect1SkipsSerialPrintersAndRunsNothingWhenAllAreSerial) {
    sim.addPrinter(netPrinter("n", 9101));
    startSim();
    Item com = netItem(1, 0);
    com.deviceRecord.interface = 1;
    com.deviceRecord.serialNumber = QStringLiteral("COM3");
    Item tty = netItem(2, 0);
    tty.deviceRecord.interface = 1;
    tty.deviceRecord.serialNumber = QStringLiteral("/dev/ttyUSB0");
    device_state::replaceRows({com, tty});
    select(1, "h1");
    select(2, "h2");
    listenToCounts();
    EXPECT_TRUE(test::await(reconnect::reconnect1()).isEmpty());
    EXPECT_TRUE(sim.requests().empty());
    EXPECT_EQ(counts(), QList<int>({2}));

    connect(netItem(3, 9101));
    sim.clearRequests();
    const QList<connectResult> results = test::await(reconnect::reconnect1());
    EXPECT_EQ(results, QList<connectResult>({{3, true}}));
    EXPECT_EQ(requestCount("PrinterOpen"), 1);
    EXPECT_EQ(counts(), QList<int>({2, 3}));
}

TEST_F(ReconnectTest, AnEmptyBatchGivesAnEmptyListAndStillAnnouncesZero) {
    startSim();
    listenToCounts();
    EXPECT_TRUE(test::await(reconnect::reconnect()).isEmpty());
    EXPECT_EQ(counts(), QList<int>({0}));
}

TEST_F(ReconnectTest, CloseAllSendsACloseForEveryListedPrinterAndLeavesTheStateAlone) {
    sim.addPrinter(netPrinter("a", 9101));
    sim.addPrinter(netPrinter("b", 9102));
    startSim();
    connect(netItem(1, 9101));
    connect(netItem(2, 9102));
    test::await(printer_list::getConnectPrinterList());
    // The closes are not awaited: let them arrive.
    for (int i = 0; i < 200 && requestCount("PrinterClose") < 2; ++i) spin();
    EXPECT_EQ(requestCount("PrinterClose"), 2);
    EXPECT_EQ(HttpApi::batchIdsList().size(), 2);
    for (int i = 0; i < 200 && !sim.handleOf("b").empty(); ++i) spin();
    EXPECT_TRUE(sim.handleOf("a").empty());
}
