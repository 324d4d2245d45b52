/*
 * Drives the simulated scale through its method channel, with the fixture playing the app.
 * Commands go out from the app's side and are awaited; the readings come back as
 * weightChangedCallback calls, which the fixture's handler collects. A test therefore sends a
 * command or a feed line, lets the event loop run with settle(), and only then looks at the last
 * reading. The channel is shared by name, so the scale built last is the one that answers.
 */
#include "platform/scale_driver/simulated_scale.h"

#include "platform/engine/method_channel.h"
#include "platform/engine/settings.h"
#include "tests/support/test_env.h"

#include <QCborMap>
#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace molv;
using namespace molv::scale;

namespace {

// Stands in for the app's end of the channel: keeps every reading the scale reports.
struct SimulatedScaleTest : ::testing::Test {
    // Declared first, so it is set up before the constructor's body runs and outlives the other
    // members.
    test::ProgramDir dir;
    QList<QCborMap> readings;
    SimulatedScaleTest() {
        // Every call gets a success reply, but only the arguments of weightChangedCallback are
        // kept, so the size of readings counts the reports.
        MethodChannels::setHandler(kChannelName, ChannelSide::App, [this](const MethodCall& call, MethodReply reply) {
            if (call.method == QLatin1String("weightChangedCallback")) readings << call.arguments.toMap();
            reply(MethodResult::success());
        });
    }
    // The handler captures this fixture, so it must be replaced before the fixture is gone.
    ~SimulatedScaleTest() override { MethodChannels::setHandler(kChannelName, ChannelSide::App, {}); }

    MethodResult command(const QString& method) {
        return test::await(MethodChannels::invoke(kChannelName, ChannelSide::App, method));
    }
    // Readings are not expected to be there when a command returns; a few turns of the event loop
    // deliver what is queued.
    void settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    // Needs at least one reading, as QList::last must not be called on an empty list.
    QString last(const char* key) const { return readings.last().value(QLatin1String(key)).toString(); }
};

} // namespace

// The switch on its own picks the built-in program and =stdin picks the standard input. Matching
// is exact: another value or other capitals attach no scale, and unrelated arguments don't matter.
TEST(SimulatedScaleSwitchTest, AttachedOnlyWhenAskedFor) {
    using F = SimulatedScale::Feed;
    const struct {
        QStringList arguments;
        std::optional<F> feed;
    } cases[] = {{{}, std::nullopt},
                 {{"--other"}, std::nullopt},
                 {{"--sim-scale"}, F::Program},
                 {{"--x", "--sim-scale=stdin"}, F::Stdin},
                 {{"--sim-scale=other"}, std::nullopt},
                 {{"--SIM-SCALE"}, std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(SimulatedScale::feedFromArguments(c.arguments), c.feed) << c.arguments.join(' ').toStdString();
}

TEST_F(SimulatedScaleTest, CommandsAnswerIntegersAndReportTheNewState) {
    SimulatedScale scale;
    // The load of 0.4 is followed through all commands: tare gives net 0.000, exitTare brings back
    // 0.400, and zero makes the gross weight 0.000.
    ASSERT_TRUE(scale.feedLine(R"({"load": "0.4"})"));
    const MethodResult tare = command(QStringLiteral("tare"));
    ASSERT_TRUE(tare.ok());
    EXPECT_TRUE(tare.value.isInteger());
    settle();
    EXPECT_EQ(last("mode"), kTareMode);
    EXPECT_EQ(last("tareWeight"), QStringLiteral("0.400"));
    EXPECT_EQ(last("netWeight"), QStringLiteral("0.000"));

    EXPECT_TRUE(command(QStringLiteral("exitTare")).ok());
    settle();
    EXPECT_EQ(last("mode"), kNormalMode);
    EXPECT_EQ(last("netWeight"), QStringLiteral("0.400"));

    const MethodResult zero = command(QStringLiteral("zero"));
    EXPECT_TRUE(zero.value.isInteger());
    settle();
    EXPECT_EQ(last("grossWeight"), QStringLiteral("0.000"));
    EXPECT_TRUE(readings.last().value(QStringLiteral("zero")).toBool());

    // An unknown command must not cause a report either, so the count is compared before and after
    // it.
    const qsizetype before = readings.size();
    EXPECT_EQ(command(QStringLiteral("calibrate")).kind, MethodResult::Kind::NotImplemented);
    settle();
    EXPECT_EQ(readings.size(), before);
}

TEST_F(SimulatedScaleTest, FeedLinesChangeTheLoadAndBadOnesChangeNothing) {
    SimulatedScale scale;
    ASSERT_TRUE(scale.feedLine(R"({"load": 1.5, "unit": "lb"})"));
    settle();
    // Exactly one reading: the good line reported itself, and building the scale reported nothing.
    ASSERT_EQ(readings.size(), 1);
    EXPECT_EQ(last("netWeight"), QStringLiteral("1.500"));
    EXPECT_EQ(last("unit"), QStringLiteral("lb"));

    EXPECT_FALSE(scale.feedLine("load 2"));
    EXPECT_FALSE(scale.feedLine(R"({"load": "2,5"})"));
    EXPECT_FALSE(scale.feedLine("   "));
    settle();
    EXPECT_EQ(readings.size(), 1);
    EXPECT_DOUBLE_EQ(scale.model().load(), 1.5);
}

TEST_F(SimulatedScaleTest, TheProgramMovesTheLoadAndTheTimerKeepsReporting) {
    // Set before the scale exists, so that its timer uses the short interval and three reports
    // arrive well within the 5 seconds.
    Settings::instance().setTimeoutMs(QStringLiteral("scale_sim_interval"), 5);
    SimulatedScale scale;
    scale.start(SimulatedScale::Feed::Program);
    EXPECT_TRUE(QTest::qWaitFor([&] { return readings.size() >= 3; }, 5000));

    SimulatedScale stepped; // takes the channel over; driven by hand
    const auto& loads = SimulatedScale::programLoads();
    // The same number of ticks is run twice. Without a started program the load stays at the first
    // entry; after start() it moves on to the second.
    for (int i = 0; i < SimulatedScale::ticksPerLoad; ++i) stepped.tick();
    EXPECT_DOUBLE_EQ(stepped.model().load(), loads.at(0)); // no program: ticks only report
    stepped.start(SimulatedScale::Feed::Program);
    for (int i = 0; i < SimulatedScale::ticksPerLoad; ++i) stepped.tick();
    EXPECT_DOUBLE_EQ(stepped.model().load(), loads.at(1));
}

TEST_F(SimulatedScaleTest, GoneScaleLeavesTheChannelWithoutADriver) {
    {
        // The inner scope ends the scale's life. After it the channel answers as it does for an
        // unknown command, so the destructor must have taken the handler away.
        SimulatedScale scale;
        EXPECT_TRUE(command(QStringLiteral("zero")).ok());
    }
    EXPECT_EQ(command(QStringLiteral("zero")).kind, MethodResult::Kind::NotImplemented);
}
