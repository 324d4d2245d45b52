// The service-start policy against a scripted control, and the bounded background start. Qt-free:
// the same file runs in the Linux tests and, cross-built, under wine.
#include "platform/os/service_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

using namespace molv::os;
using namespace std::chrono_literals;

namespace {

// Answers queries from a script (an empty entry is a failed query; past the end, the last entry
// repeats) and records every call.
class ScriptedControl : public ServiceControl {
public:
    bool managerOpens = true;
    bool serviceOpens = true;
    std::vector<std::optional<ServiceState>> states;
    std::vector<std::string> calls;

    bool openManager() override {
        calls.push_back("manager");
        return managerOpens;
    }
    bool openService(const std::string& name) override {
        calls.push_back("service " + name);
        return serviceOpens;
    }
    std::optional<ServiceState> queryState() override {
        calls.push_back("query");
        const size_t i = std::min(queries_++, states.size() - 1);
        return states[i];
    }
    void start() override { calls.push_back("start"); }
    void pause(std::chrono::milliseconds d) override { calls.push_back("pause " + std::to_string(d.count())); }
    void closeService() override { calls.push_back("close service"); }
    void closeManager() override { calls.push_back("close manager"); }

    int count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }

private:
    size_t queries_ = 0;
};

constexpr auto Stopped = ServiceState::Stopped;
constexpr auto Running = ServiceState::Running;
constexpr auto Pending = ServiceState::StartPending;
const std::optional<ServiceState> Fails = std::nullopt;

struct PolicyCase {
    const char* name;
    bool managerOpens;
    bool serviceOpens;
    std::vector<std::optional<ServiceState>> states;
    bool result;
    int starts;
    int pauses;
    int queries;
};

} // namespace

TEST(StartServiceAndWait, FollowsThePolicyForEveryServiceState) {
    const std::vector<PolicyCase> cases = {
        {"running: left alone", true, true, {Running}, false, 0, 0, 1},
        {"start pending: left alone", true, true, {Pending}, false, 0, 0, 1},
        {"paused: left alone", true, true, {ServiceState::Paused}, false, 0, 0, 1},
        {"first query fails", true, true, {Fails}, false, 0, 0, 1},
        {"runs at the second poll", true, true, {Stopped, Stopped, Pending, Running}, true, 1, 2, 4},
        {"never starts: ten starts and ten pauses", true, true, {Stopped}, true, 10, 10, 11},
        {"query fails mid-loop", true, true, {Stopped, Stopped, Pending, Fails}, true, 1, 2, 4},
        {"pending stays pending: no second start", true, true, {Stopped, Stopped, Pending}, true, 1, 10, 11},
        {"no manager", false, true, {Stopped}, false, 0, 0, 0},
        {"not installed", true, false, {Stopped}, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedControl control;
        control.managerOpens = c.managerOpens;
        control.serviceOpens = c.serviceOpens;
        control.states = c.states;
        EXPECT_EQ(StartServiceAndWait(control, "KWD"), c.result);
        EXPECT_EQ(control.count("start"), c.starts);
        EXPECT_EQ(control.count("pause 500"), c.pauses);
        EXPECT_EQ(control.count("query"), c.queries);
        // Whatever was opened is closed, exactly once.
        EXPECT_EQ(control.count("close manager"), c.managerOpens ? 1 : 0);
        EXPECT_EQ(control.count("close service"), c.managerOpens && c.serviceOpens ? 1 : 0);
    }
}

TEST(StartServiceAndWait, OpensTheNamedServiceAfterTheManagerAndClosesInReverse) {
    ScriptedControl control;
    control.states = {Stopped, Running};
    EXPECT_TRUE(StartServiceAndWait(control, "KWD", 7ms));
    const std::vector<std::string> expected = {"manager", "service KWD",   "query",
                                               "query",   "close service", "close manager"};
    EXPECT_EQ(control.calls, expected);
}

namespace {
// A control whose start blocks until the test releases it, like a manager waiting on a service
// that never reports.
struct StartGate {
    std::mutex mutex;
    std::condition_variable cv;
    bool open = false;
    std::atomic<int> controlsMade{0};
    void release() {
        std::lock_guard lock(mutex);
        open = true;
        cv.notify_all();
    }
};

class BlockingControl : public ScriptedControl {
public:
    explicit BlockingControl(std::shared_ptr<StartGate> gate) : gate_(std::move(gate)) {
        states = {Stopped, Stopped, Running};
    }
    void start() override {
        std::unique_lock lock(gate_->mutex);
        gate_->cv.wait(lock, [&] { return gate_->open; });
    }

private:
    std::shared_ptr<StartGate> gate_;
};
} // namespace

TEST(StartServiceInBackground, RunsOneStartAtATimeAndLetsTheCallerGoOn) {
    auto gate = std::make_shared<StartGate>();
    auto factory = [gate]() -> std::unique_ptr<ServiceControl> {
        ++gate->controlsMade;
        return std::make_unique<BlockingControl>(gate);
    };
    auto first = startServiceInBackground("KWD", factory, 1ms);
    // The caller's bound runs out while the start still blocks; it goes on.
    EXPECT_EQ(first.wait_for(50ms), std::future_status::timeout);
    // A second request while the first runs joins it instead of starting another worker.
    auto second = startServiceInBackground("KWD", factory, 1ms);
    EXPECT_EQ(gate->controlsMade.load(), 1);

    gate->release();
    EXPECT_TRUE(first.get());
    EXPECT_TRUE(second.get());

    // Once finished, the next request starts anew.
    auto third = startServiceInBackground("KWD", factory, 1ms);
    EXPECT_TRUE(third.get());
    EXPECT_EQ(gate->controlsMade.load(), 2);
}

TEST(StartServiceInBackground, AFailingControlGivesFalse) {
    auto none = startServiceInBackground("KWD", [] { return std::unique_ptr<ServiceControl>(); });
    EXPECT_FALSE(none.get());
    auto throwing = startServiceInBackground("KWD", []() -> std::unique_ptr<ServiceControl> { throw 1; });
    EXPECT_FALSE(throwing.get());
}

TEST(SystemServiceControl, IsUsableWhereverItRuns) {
    // On Linux the manager never opens; under wine or Windows the manager may open but this name is
    // not installed. Either way the start is silently skipped.
    auto control = makeSystemServiceControl();
    EXPECT_FALSE(StartServiceAndWait(*control, "molv-no-such-service", 1ms));
}
