#include "app/request/http_api.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace molv;

namespace {
struct HttpApiTest : ::testing::Test {
    HttpApiTest() { HttpApi::resetForTests(); }
    ~HttpApiTest() override { HttpApi::resetForTests(); }
};
} // namespace

TEST_F(HttpApiTest, CountIsDeliveredAfterTheEmittingStepAndOnlyToThenSubscribedListeners) {
    QList<int> early, late;
    auto first = HttpApi::connectPrinterCount().listen([&](int n) { early << n; });
    HttpApi::batchIdsList() = {1, 2};
    HttpApi::emitCount();
    EXPECT_TRUE(early.isEmpty()); // not inside the emitting step
    auto second = HttpApi::connectPrinterCount().listen([&](int n) { late << n; });
    QCoreApplication::processEvents();
    EXPECT_EQ(early, QList<int>({2}));
    EXPECT_TRUE(late.isEmpty()); // subscribed after the emission

    HttpApi::emitCount(); // unchanged length: sent all the same
    QCoreApplication::processEvents();
    EXPECT_EQ(early, QList<int>({2, 2}));
    EXPECT_EQ(late, QList<int>({2}));
}

TEST_F(HttpApiTest, ADroppedSubscriptionGetsNothingMoreNotEvenWhatWasPending) {
    QList<int> got;
    {
        auto sub = HttpApi::connectPrinterCount().listen([&](int n) { got << n; });
        HttpApi::emitCount();
        EXPECT_EQ(HttpApi::connectPrinterCount().listenerCount(), 1);
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(got.isEmpty());
    EXPECT_EQ(HttpApi::connectPrinterCount().listenerCount(), 0);

    CountBroadcast::Subscription moved;
    {
        auto sub = HttpApi::connectPrinterCount().listen([&](int n) { got << n; });
        moved = std::move(sub);
    }
    HttpApi::emitCount();
    QCoreApplication::processEvents();
    EXPECT_EQ(got, QList<int>({0}));
}

TEST_F(HttpApiTest, DroppingAPrinterKeepsItsStatusText) {
    HttpApi::printerIdMap() = {{1, "h1"}, {2, "h2"}};
    HttpApi::connectIdsList() = {1, 2};
    HttpApi::batchIdsList() = {2, 1};
    HttpApi::printerIdStatusMap() = {{1, "Connected"}};
    HttpApi::dropPrinter(1);
    EXPECT_EQ(HttpApi::batchIdsList(), QList<qint64>({2}));
    EXPECT_EQ(HttpApi::connectIdsList(), QList<qint64>({2}));
    EXPECT_FALSE(HttpApi::printerIdMap().contains(1));
    EXPECT_EQ(HttpApi::printerIdStatusMap().value(1), "Connected");
}
