/*
 * Tests the app's side of the AI and scale channels by playing the platform side in the same
 * process. A test either installs a platform handler that answers the app's calls, or invokes a
 * channel from the platform side to deliver a reading. Handlers and channel objects are shared by
 * the whole process, so handlers are removed and connections cut before what they refer to goes
 * away.
 */
#include "app/channel/ai_channel.h"
#include "app/channel/scale_channel.h"
#include "platform/engine/method_channel.h"
#include "tests/support/test_env.h"

#include <QCborMap>
#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace molv;

namespace {

// An empty handler removes the installed one; calls from the app then fail.
void setPlatformHandler(const QString& channel, MethodHandler h) {
    MethodChannels::setHandler(channel, ChannelSide::Platform, std::move(h));
}

// Sends a reading as the driver would, then lets queued deliveries run.
void driverSends(const QCborMap& args) {
    test::await(MethodChannels::invoke(ScaleChannel::kName, ChannelSide::Platform, "weightChangedCallback", args));
    QCoreApplication::processEvents();
}

// A complete, valid reading: weights travel as text and "zero" as a boolean. Tests damage one
// field or more in a copy.
QCborMap reading() {
    return QCborMap{{"mode", "Tare"},      {"status", "stable"},  {"zero", false},        {"unit", "kg"},
                    {"netWeight", "1.25"}, {"tareWeight", "0.5"}, {"grossWeight", "1.75"}};
}

struct ScaleTest : ::testing::Test {
    std::vector<WeightInfoPtr> received;
    QMetaObject::Connection connection;
    ScaleTest() {
        // The connection has no receiver object that would end it, so the destructor must cut it;
        // otherwise the shared channel would write into a destroyed fixture.
        connection = QObject::connect(&ScaleChannel::instance(), &ScaleChannel::weightChanged,
                                      [this](WeightInfoPtr w) { received.push_back(w); });
    }
    ~ScaleTest() override {
        QObject::disconnect(connection);
        setPlatformHandler(ScaleChannel::kName, {});
    }
};

} // namespace

TEST(AiChannelTest, AnswersOrFallsBack) {
    // Without a handler, or with one that does not know the methods, as with this system's runner.
    EXPECT_FALSE(test::await(AiChannel::instance().getServiceStatus()));
    // -1 stands for a failed call here, as false does for the status.
    EXPECT_EQ(test::await(AiChannel::instance().InstallService()), -1);

    setPlatformHandler(AiChannel::kName, [](const MethodCall& call, MethodReply reply) {
        if (call.method == "IsServiceRunning")
            reply(MethodResult::success(true));
        else if (call.method == "InstallService")
            reply(MethodResult::success(3));
        else
            reply(MethodResult::notImplemented());
    });
    EXPECT_TRUE(test::await(AiChannel::instance().getServiceStatus()));
    // 3 differs from the fallback -1, so it shows that the handler's answer is passed through.
    EXPECT_EQ(test::await(AiChannel::instance().InstallService()), 3);

    // Answers of the wrong type count as failures.
    setPlatformHandler(AiChannel::kName,
                       [](const MethodCall&, MethodReply reply) { reply(MethodResult::success("yes")); });
    // The text "yes" is neither a boolean nor an integer, so both calls fall back as if nobody had
    // answered.
    EXPECT_FALSE(test::await(AiChannel::instance().getServiceStatus()));
    EXPECT_EQ(test::await(AiChannel::instance().InstallService()), -1);
    setPlatformHandler(AiChannel::kName, {});
}

TEST_F(ScaleTest, ReadingsBecomeWeightInfos) {
    driverSends(reading());
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0]->mode, "Tare");
    EXPECT_TRUE(received[0]->isTareMode());
    EXPECT_EQ(received[0]->unit, "kg");
    EXPECT_DOUBLE_EQ(received[0]->netWeight, 1.25);
    EXPECT_DOUBLE_EQ(received[0]->tareWeight, 0.5);
}

TEST_F(ScaleTest, UnreadableWeightsAreZeroAndMalformedMessagesAreDropped) {
    // One message holds three unreadable weights: a missing one, a word and "nan". It still
    // arrives as a reading, and a NaN let through would fail the comparison with 0.
    QCborMap partial = reading();
    partial.remove(QString("tareWeight"));
    partial.insert(QString("grossWeight"), "heavy");
    partial.insert(QString("netWeight"), "nan");
    driverSends(partial);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0]->netWeight, 0);
    EXPECT_EQ(received[0]->tareWeight, 0);

    // Unlike the weights, these four fields are required. Each is tried once missing and once as
    // the number 5, which is neither text nor a boolean.
    for (const char* key : {"zero", "status", "unit", "mode"}) {
        QCborMap bad = reading();
        bad.remove(QString(key));
        driverSends(bad);
        QCborMap wrongType = reading();
        wrongType.insert(QString(key), 5);
        driverSends(wrongType);
    }
    // The one entry is still the partial reading; all eight malformed messages were dropped.
    EXPECT_EQ(received.size(), 1u);
    driverSends(QCborMap{});
    // The contents are valid here, so only the unknown method name can cause the message to be
    // ignored.
    test::await(MethodChannels::invoke(ScaleChannel::kName, ChannelSide::Platform, "other", reading()));
    QCoreApplication::processEvents();
    EXPECT_EQ(received.size(), 1u);
}

TEST_F(ScaleTest, ALateListenerMissesEarlierReadings) {
    driverSends(reading());
    std::vector<WeightInfoPtr> late;
    // Connected after the first reading, which is not replayed: late ends with one entry, the
    // fixture's list with two.
    auto c = QObject::connect(&ScaleChannel::instance(), &ScaleChannel::weightChanged,
                              [&](WeightInfoPtr w) { late.push_back(w); });
    EXPECT_TRUE(late.empty());
    driverSends(reading());
    EXPECT_EQ(late.size(), 1u);
    EXPECT_EQ(received.size(), 2u);
    EXPECT_NE(received[0], received[1]); // every reading is its own
    // The lambda refers to the local vector, so the connection must end before the test returns.
    QObject::disconnect(c);
}

TEST_F(ScaleTest, CommandsPassFailuresOn) {
    QStringList seen;
    setPlatformHandler(ScaleChannel::kName, [&](const MethodCall& call, MethodReply reply) {
        seen << call.method;
        // The three answers differ on purpose: 0 lets zero() succeed, text makes tare() throw, and
        // an empty success is enough for exitTare().
        if (call.method == "zero")
            reply(MethodResult::success(0));
        else if (call.method == "tare")
            reply(MethodResult::success("not a number"));
        else
            reply(MethodResult::success());
    });
    EXPECT_NO_THROW(test::await(ScaleChannel::instance().zero()));
    EXPECT_THROW(test::await(ScaleChannel::instance().tare()), std::runtime_error);
    EXPECT_NO_THROW(test::await(ScaleChannel::instance().exitTare()));
    // Each command reached the platform once, in call order, including the one that threw.
    EXPECT_EQ(seen, QStringList({"zero", "tare", "exitTare"}));
    setPlatformHandler(ScaleChannel::kName, {});
    // Without a handler a scale command throws, whereas the AI channel returns a fallback value.
    EXPECT_THROW(test::await(ScaleChannel::instance().zero()), std::runtime_error);
}
