/*
 * Runs the status check against simulated printers and verifies what is left afterwards: which
 * printers keep their place in the batch, which are closed, which status texts remain and which
 * count is announced. The inherited fixture provides the simulator, the connect helpers and the
 * records of notices and counts. Tests connect printers, may inject a fault or a failing check,
 * and then await openIsolate. Where a busy notice was raised first, it must be gone at the end,
 * even after an exception.
 */
#include "app/isolate/check_status.h"

#include "platform/ui/overlay_host.h"
#include "tests/app/request/sim_link_fixture.h"

#include <QWidget>

using namespace molv;

namespace {
struct CheckStatusTest : test::SimLinkTest {
    CheckStatusTest() {
        test::useBuiltTranslations();
        window.resize(400, 300);
        OverlayHost::setHost(&window);
    }
    // Runs before the window member is destroyed, so the overlay host never keeps a pointer to a
    // dead widget.
    ~CheckStatusTest() override { OverlayHost::setHost(nullptr); }
    QWidget window;
};
} // namespace

TEST_F(CheckStatusTest, ThreePrintersOneSilentGiveTwoStatusesOneCloseAndACountOfTwo) {
    for (auto [id, port] : {std::pair{"a", 9101}, {"b", 9102}, {"c", 9103}}) sim.addPrinter(netPrinter(id, port));
    startSim();
    connect(netItem(1, 9101));
    // The handle is kept so that the one close request can be matched to this printer.
    const QString silent = connect(netItem(2, 9102));
    connect(netItem(3, 9103));
    device_state::setStatusText(2, "old text");
    // Printer b answers its status request with an HTTP error, while connecting, done above, was
    // not affected.
    sim.addFault({.kind = sim::Fault::Kind::HttpStatus, .funcname = "WriteAndReadData_Value_Key", .printer = "b"});
    // Forgets the requests made while connecting, so the counts below belong to the check alone.
    sim.clearRequests();
    listenToCounts();
    operator_notices::busy(QStringLiteral("checking"));

    test::await(check_status::openIsolate());

    EXPECT_FALSE(notices_->busy);
    EXPECT_EQ(HttpApi::printerIdStatusMap().value(1), "connected") << "the key, translated where it is shown";
    EXPECT_FALSE(HttpApi::printerIdStatusMap().value(3).isEmpty());
    EXPECT_FALSE(HttpApi::printerIdStatusMap().value(3).contains(','));
    // A printer that does not answer keeps its earlier text, although it is closed and leaves the
    // id lists.
    EXPECT_EQ(HttpApi::printerIdStatusMap().value(2), "old text");
    const auto closes = sim.requests("PrinterClose");
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(QString::fromStdString(closes[0].handle), silent);
    EXPECT_EQ(HttpApi::batchIdsList(), QList<qint64>({1, 3}));
    EXPECT_EQ(HttpApi::connectIdsList(), QList<qint64>({1, 3}));
    EXPECT_FALSE(HttpApi::printerIdMap().contains(2));
    EXPECT_EQ(counts(), QList<int>({2}));
    // Each printer was asked for its status once by value read, with the buffer cleared.
    const auto asks = sim.requests("WriteAndReadData_Value_Key");
    EXPECT_EQ(asks.size(), 2u + 3u); // the silent one is sent three times
    EXPECT_EQ(asks[0].params["type"], "value");
    EXPECT_EQ(asks[0].params["clearbuffer"], 1);
}

TEST_F(CheckStatusTest, Code701CountsAsAnsweredCodeZeroNeedsData) {
    sim.addPrinter(netPrinter("a", 9101));
    sim.addPrinter(netPrinter("b", 9102));
    sim.updatePrinter("b", [](sim::Printer& p) { p.status.clear(); }); // code 0, empty data
    startSim();
    connect(netItem(1, 9101));
    connect(netItem(2, 9102));
    sim.addFault(
        {.kind = sim::Fault::Kind::Code, .funcname = "WriteAndReadData_Value_Key", .printer = "a", .code = 701});
    listenToCounts();
    test::await(check_status::openIsolate());
    EXPECT_TRUE(HttpApi::printerIdStatusMap().contains(1));
    EXPECT_EQ(HttpApi::batchIdsList(), QList<qint64>({1}));
    EXPECT_EQ(requestCount("PrinterClose"), 1);
    // Printer 1 replies with code 701 and stays; printer 2 replies with code 0 but no data and is
    // closed, so one is left.
    EXPECT_EQ(counts(), QList<int>({1}));
}

TEST_F(CheckStatusTest, NoSelectedPrinterChangesNothingAndAnnouncesZero) {
    startSim();
    listenToCounts();
    operator_notices::busy(QStringLiteral("checking"));
    test::await(check_status::openIsolate());
    EXPECT_FALSE(notices_->busy);
    // With no printer connected the simulator is not contacted at all, yet the count of zero is
    // still announced.
    EXPECT_TRUE(sim.requests().empty());
    EXPECT_EQ(counts(), QList<int>({0}));
}

namespace {
QCoro::Task<QList<PrinterIDAndState>> linkGone(QVariantMap) {
    throw std::runtime_error("the device link is gone");
    // Unreachable, but the co_return makes this function a coroutine. Without it the exception
    // would leave the call itself instead of being delivered through the awaited task.
    co_return {};
}
QCoro::Task<QList<PrinterIDAndState>> notAnException(QVariantMap) {
    // Thrown as an int, so a handler for std::exception does not catch it and there is no message
    // to pass on.
    throw 7;
    co_return {};
}
} // namespace

TEST_F(CheckStatusTest, ACheckThatThrowsStillRepliesAndChangesNothing) {
    sim.addPrinter(netPrinter("a", 9101));
    startSim();
    connect(netItem(1, 9101));
    device_state::setStatusText(1, "old text");
    sim.clearRequests();
    listenToCounts();
    for (const check_status::StatusCheck check : {&linkGone, &notAnException}) {
        operator_notices::busy(QStringLiteral("checking"));
        try {
            test::await(check_status::openIsolate(check));
            ADD_FAILURE() << "the failed check was not reported";
        } catch (const std::runtime_error& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with("the status check failed: ")) << e.what();
            // Only this check carries a message that can be found in the report; the thrown int
            // has to satisfy the prefix alone.
            if (check == &linkGone) {
                EXPECT_NE(std::string(e.what()).find("the device link is gone"), std::string::npos);
            }
        }
        EXPECT_FALSE(notices_->busy);
    }
    EXPECT_EQ(HttpApi::batchIdsList(), QList<qint64>({1}));
    EXPECT_EQ(HttpApi::printerIdStatusMap().value(1), "old text");
    EXPECT_EQ(requestCount("PrinterClose"), 0);
    // A failed check announces no count, not even zero, and the printer stays connected with its
    // old text.
    EXPECT_TRUE(counts().isEmpty());
}
