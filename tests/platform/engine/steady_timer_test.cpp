/*
 * Runs the engine's pause, repeating timer and delayed action against a QElapsedTimer. Measured
 * times are compared in nanoseconds, so rounding to whole milliseconds cannot hide a wait that
 * ended slightly early. Apart from the ten-second limits on waiting, only lower bounds are
 * checked, so ordinary delays on a busy machine do no harm.
 */
#include "platform/engine/steady_timer.h"

#include "tests/support/test_env.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace molv {
namespace {

constexpr qint64 kNsPerMs = 1'000'000;

// Lengths around the ones the console uses, with odd ones that a coarse timer rounds.
constexpr int kLengths[] = {1, 7, 33, 100, 101};

TEST(SteadyTimerTest, APauseIsNeverShorterThanAsked) {
    for (int run = 0; run < 3; ++run) {
        for (const int ms : kLengths) {
            QElapsedTimer clock;
            clock.start();
            test::await(pauseAtLeast(ms));
            EXPECT_GE(clock.nsecsElapsed(), ms * kNsPerMs) << ms << " ms, run " << run;
        }
    }
}

TEST(SteadyTimerTest, EveryIntervalOfARepeatingTimerIsWhole) {
    SteadyTimer timer;
    timer.setInterval(47);
    QElapsedTimer clock;
    QList<qint64> gaps;
    QObject::connect(&timer, &SteadyTimer::timeout, [&] {
        gaps << clock.nsecsElapsed();
        // Restarting here times each gap on its own; one total over six ticks would let a late
        // tick make up for an early one.
        clock.start();
        if (gaps.size() == 6) timer.stop();
    });
    clock.start();
    timer.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gaps.size() == 6; }, 10000));
    QTest::qWait(120);
    EXPECT_EQ(gaps.size(), 6) << "a stopped timer stays quiet";
    for (const qint64 gap : gaps) EXPECT_GE(gap, 47 * kNsPerMs);
}

TEST(SteadyTimerTest, AnActionRunsAfterItsTimeAndOnlyWhileItsContextLives) {
    for (const int ms : kLengths) {
        QObject context;
        QElapsedTimer clock;
        qint64 ranAfter = -1;
        clock.start();
        afterAtLeast(ms, &context, [&] { ranAfter = clock.nsecsElapsed(); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return ranAfter >= 0; }, 10000)) << ms;
        EXPECT_GE(ranAfter, ms * kNsPerMs) << ms << " ms";
    }
    bool ran = false;
    {
        // The context dies at the end of this block, before the event loop runs again, so the 5 ms
        // action is still pending then.
        auto context = std::make_unique<QObject>();
        afterAtLeast(5, context.get(), [&] { ran = true; });
    }
    QTest::qWait(50);
    EXPECT_FALSE(ran);
}

} // namespace
} // namespace molv
