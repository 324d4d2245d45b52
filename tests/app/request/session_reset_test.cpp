// The end of a session: closes what the service holds, empties the lists, resets the screens'
// session state through their hooks and starts a new session number.
#include "app/request/session_reset.h"
#include "tests/support/wait.h"

#include "tests/app/request/sim_link_fixture.h"

#include <QTest>

namespace molv {
namespace {

class SessionReset : public test::SimLinkTest {};

TEST_F(SessionReset, ClosesEmptiesRunsTheHooksAndCounts) {
    sim.addPrinter(netPrinter("n1", 9100));
    startSim();
    const QString handle = connect(netItem(1, 9100));
    HttpApi::printerIdStatusMap().insert(1, QStringLiteral("connected"));
    static int resets = 0;
    resets = 0;
    session_reset::addHook([] { ++resets; });
    const int before = session_reset::generation();
    listenToCounts();

    session_reset::closeAndEmpty();
    EXPECT_TRUE(HttpApi::connectIdsList().isEmpty());
    EXPECT_TRUE(HttpApi::batchIdsList().isEmpty());
    EXPECT_TRUE(HttpApi::printerIdMap().isEmpty());
    EXPECT_EQ(HttpApi::printerIdStatusMap().size(), 1);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(session_reset::generation(), before + 1);
    MOLV_WAIT_UNTIL(sim.handleOf("n1").empty());
    EXPECT_TRUE(counts().isEmpty()) << "no count notice";
}

} // namespace
} // namespace molv
