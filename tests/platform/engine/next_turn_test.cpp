/*
 * Checks that a requested action waits for the event loop's next pass, runs once however often it
 * was requested before, and is dropped by a cancel.
 */
#include "platform/engine/next_turn.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>

namespace molv {

TEST(NextTurnTest, RequestsOfOneTurnRunTheActionOnceInTheNext) {
    QObject owner;
    int runs = 0;
    NextTurn turn(&owner, [&] { ++runs; });
    turn.request();
    turn.request();
    EXPECT_EQ(runs, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
    // A request after the run asks for another one.
    turn.request();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 2);
}

TEST(NextTurnTest, ACancelOrTheOwnersEndDropsThePendingRun) {
    int runs = 0;
    {
        QObject owner;
        NextTurn turn(&owner, [&] { ++runs; });
        turn.request();
        turn.cancel();
        QCoreApplication::processEvents();
        EXPECT_EQ(runs, 0);
        // Still pending when the block ends and destroys turn, then owner; the count lives
        // outside.
        turn.request();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0);
}

} // namespace molv
