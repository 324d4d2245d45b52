#include "app/request/http_api.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>

using namespace molv;

namespace {
struct HttpApiTest : ::testing::Test {
    HttpApiTest() { HttpApi::resetForTests(); }
    ~HttpApiTest() override { HttpApi::resetForTests(); }
};

Item row(qint64 id) {
    Item item;
    item.deviceRecord.id = id;
    return item;
}
} // namespace

TEST_F(HttpApiTest, CountIsDeliveredAfterTheEmittingStepAndOnlyToThenConnectedListeners) {
    QList<int> early, late;
    QObject first, second;
    device_state::opened(1, "h1", {});
    device_state::opened(2, "h2", {});
    device_state::onCount(&first, [&](int n) { early << n; });
    device_state::selectOnly({1, 2});
    device_state::emitCount();
    EXPECT_TRUE(early.isEmpty()); // not inside the emitting step
    device_state::onCount(&second, [&](int n) { late << n; });
    QCoreApplication::processEvents();
    EXPECT_EQ(early, QList<int>({2}));
    EXPECT_TRUE(late.isEmpty()); // connected after the emission

    device_state::emitCount(); // unchanged length: sent all the same
    QCoreApplication::processEvents();
    EXPECT_EQ(early, QList<int>({2, 2}));
    EXPECT_EQ(late, QList<int>({2}));
}

TEST_F(HttpApiTest, AListenerWhoseContextIsGoneGetsNothingNotEvenWhatWasPending) {
    QList<int> got;
    auto context = std::make_unique<QObject>();
    device_state::onCount(context.get(), [&](int n) { got << n; });
    device_state::emitCount();
    context.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(got.isEmpty());
}

// Each step through the writers, and the state it leaves: the batch is always the ticked ones that
// are connected, and a printer leaves the batch, the connected list and the handles together.
TEST_F(HttpApiTest, TheWritersKeepTheBatchTheTicksAndTheHandlesTogether) {
    device_state::replaceRows({row(1), row(2), row(3)});
    device_state::select(1, true); // not connected: ticked, not in the batch
    EXPECT_TRUE(HttpApi::batchIdsList().isEmpty());
    device_state::opened(1, "h1", "paperOut"); // ticked: joins the batch
    device_state::opened(2, "h2", {}); // not ticked: connected only
    EXPECT_EQ(HttpApi::batchIdsList(), QList<qint64>({1}));
    EXPECT_EQ(HttpApi::connectIdsList(), QList<qint64>({1, 2}));
    EXPECT_EQ(device_state::row(1)->status, 1);
    EXPECT_EQ(device_state::row(1)->statusText, "paperOut");
    EXPECT_EQ(device_state::row(2)->statusText, "connected");

    device_state::select(3, true);
    device_state::select(2, true);
    EXPECT_EQ(device_state::selectedIds(), QList<qint64>({1, 3, 2}));
    EXPECT_EQ(HttpApi::batchIdsList(), QList<qint64>({1, 2}));
    device_state::select(1, false);
    EXPECT_EQ(HttpApi::batchIdsList(), QList<qint64>({2}));
    EXPECT_EQ(HttpApi::connectIdsList(), QList<qint64>({1, 2})) << "unticked, still connected";

    device_state::drop(2);
    EXPECT_TRUE(HttpApi::batchIdsList().isEmpty());
    EXPECT_EQ(HttpApi::connectIdsList(), QList<qint64>({1}));
    EXPECT_FALSE(HttpApi::printerIdMap().contains(2));
    EXPECT_EQ(HttpApi::printerIdStatusMap().value(2), "") << "its status text stays";
    EXPECT_TRUE(HttpApi::printerIdStatusMap().contains(2));
    EXPECT_EQ(device_state::row(2)->status, 0);
    EXPECT_TRUE(device_state::isSelected(2)) << "the tick stays for another connect";

    // A reload keeps the ticks and shows the connections as the state holds them.
    device_state::replaceRows({row(3), row(1), row(2)});
    EXPECT_TRUE(device_state::row(2)->checked);
    EXPECT_FALSE(device_state::row(1)->checked);
    EXPECT_EQ(device_state::row(1)->status, 1);
    EXPECT_EQ(device_state::row(1)->statusText, "paperOut");
    EXPECT_EQ(device_state::row(3)->status, 0);

    device_state::selectOnly({1, 3});
    EXPECT_EQ(HttpApi::batchIdsList(), QList<qint64>({1}));
    device_state::setResolution("203");
    device_state::clearSession();
    EXPECT_TRUE(HttpApi::batchIdsList().isEmpty());
    EXPECT_TRUE(HttpApi::connectIdsList().isEmpty());
    EXPECT_TRUE(HttpApi::printerIdMap().isEmpty());
    EXPECT_TRUE(device_state::selectedIds().isEmpty());
    EXPECT_EQ(HttpApi::printerIdStatusMap().value(1), "paperOut");
    EXPECT_EQ(HttpApi::connectedPrinterDpi(), "203");
    EXPECT_EQ(HttpApi::printerAllList().size(), 3);
    EXPECT_EQ(device_state::row(1)->status, 0);
}
