// The end of a session: closes what the service holds, empties the lists, ends the session's jobs
// and resets the screens' session state through their hooks.
#include "app/request/session_reset.h"
#include "tests/support/wait.h"

#include "app/request/promise.h"
#include "app/system_setting/navigation/console_session.h"
#include "tests/app/request/sim_link_fixture.h"

#include <QTest>

namespace molv {
namespace {

class SessionReset : public test::SimLinkTest {};

TEST_F(SessionReset, ClosesEmptiesRunsTheHooksAndEndsTheSessionsJobs) {
    sim.addPrinter(netPrinter("n1", 9100));
    sim.addPrinter(netPrinter("n2", 9101));
    startSim();
    connect(netItem(1, 9100));
    device_state::setStatusText(1, QStringLiteral("connected"));
    static int resets = 0;
    resets = 0;
    session_reset::addHook([] { ++resets; });
    // A device job of this session, still waiting for the service when the session ends.
    sim.addFault(sim::Fault{sim::Fault::Kind::Delay, "PrinterOpen", "n2", 1, 200});
    Jobs devices(Jobs::Policy::EveryResult, &ConsoleSession::current().jobs());
    bool applied = false;
    const auto apply = [&applied](const nlohmann::ordered_json&) { applied = true; };
    QCoro::Task<void> running =
        devices.run(promise::printerOpen(reconnect::deviceRecordJson(netItem(2, 9101).deviceRecord)), apply);
    listenToCounts();

    session_reset::closeAndEmpty();
    EXPECT_TRUE(HttpApi::connectIdsList().isEmpty());
    EXPECT_TRUE(HttpApi::batchIdsList().isEmpty());
    EXPECT_TRUE(HttpApi::printerIdMap().isEmpty());
    EXPECT_EQ(HttpApi::printerIdStatusMap().size(), 1);
    EXPECT_EQ(resets, 1);
    MOLV_WAIT_UNTIL(sim.handleOf("n1").empty());
    EXPECT_TRUE(counts().isEmpty()) << "no count notice";
    test::await(std::move(running));
    EXPECT_FALSE(applied) << "a job of the ended session writes nothing";

    // The next session's jobs count.
    test::await(devices.run(promise::printerClose(QString::fromStdString(sim.handleOf("n2"))), apply));
    EXPECT_TRUE(applied);
}

} // namespace
} // namespace molv
