// The runner's side of "kwd.channel": which methods it answers, what it prints, and that a start
// that hangs in the service manager still gets its answer within the bound.
#include "platform/engine/method_channel.h"
#include "platform/engine/settings.h"
#include "runner/service_channel.h"
#include "tests/support/test_env.h"

#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace molv;

namespace {

struct ControlLog {
    std::atomic<int> starts{0};
    std::atomic<int> made{0};
    std::mutex mutex;
    std::condition_variable cv;
    bool released = false;
    void release() {
        std::lock_guard lock(mutex);
        released = true;
        cv.notify_all();
    }
};

// Reports a fixed state; with hang set, a start blocks until released, like a service that never
// reports to the manager.
class FakeControl : public os::ServiceControl {
public:
    FakeControl(std::shared_ptr<ControlLog> log, os::ServiceState state, bool hang)
        : log_(std::move(log)), state_(state), hang_(hang) {}
    bool openManager() override { return true; }
    bool openService(const std::string&) override { return true; }
    std::optional<os::ServiceState> queryState() override { return state_; }
    void start() override {
        ++log_->starts;
        if (!hang_) return;
        std::unique_lock lock(log_->mutex);
        log_->cv.wait(lock, [this] { return log_->released; });
    }
    void pause(std::chrono::milliseconds) override {}
    void closeService() override {}
    void closeManager() override {}

private:
    std::shared_ptr<ControlLog> log_;
    os::ServiceState state_;
    bool hang_;
};

class ServiceChannelTest : public testing::Test {
protected:
    void SetUp() override {
        Settings::instance().setTimeoutMs("service_start_pause", 1);
        Settings::instance().setTimeoutMs("service_start_wait", 100);
    }
    void TearDown() override {
        setServiceControlFactory({});
        MethodChannels::setHandler(kServiceChannel, ChannelSide::Platform, {});
    }
    void useControl(os::ServiceState state, bool hang = false) {
        setServiceControlFactory([log = log_, state, hang]() -> std::unique_ptr<os::ServiceControl> {
            ++log->made;
            return std::make_unique<FakeControl>(log, state, hang);
        });
    }
    MethodResult call(const QString& method) {
        return test::await(MethodChannels::invoke(kServiceChannel, ChannelSide::App, method));
    }
    test::ProgramDir dir_;
    std::shared_ptr<ControlLog> log_ = std::make_shared<ControlLog>();
};

} // namespace

TEST_F(ServiceChannelTest, AnswersStartServiceWithOneAndEverythingElseNotImplemented) {
    useControl(os::ServiceState::Running);
    testing::internal::CaptureStdout();
    SetUpServiceChannel();
    const MethodResult started = call("startService");
    const QList<MethodResult> others = {call("StartService"), call("IsServiceRunning"), call("InstallService")};
    const std::string out = testing::internal::GetCapturedStdout();

    ASSERT_TRUE(started.ok());
    ASSERT_TRUE(started.value.isInteger());
    EXPECT_EQ(started.value.toInteger(), 1);
    EXPECT_EQ(log_->starts.load(), 0); // a running service is left alone
    for (const MethodResult& r : others) EXPECT_EQ(r.kind, MethodResult::Kind::NotImplemented);
    EXPECT_EQ(out, "===== printer_initialize =======\n\nstartService\nPCSUnitFlag : \nStartService\n"
                   "IsServiceRunning\nInstallService\n");
}

TEST_F(ServiceChannelTest, AStoppedServiceIsStartedAndPolled) {
    useControl(os::ServiceState::Stopped);
    SetUpServiceChannel();
    const MethodResult r = call("startService");
    EXPECT_EQ(r.value.toInteger(), 1);
    // The answer may come first when the bound runs out; the worker finishes its ten passes anyway.
    for (int i = 0; i < 200 && log_->starts.load() < 10; ++i) QTest::qWait(10);
    EXPECT_EQ(log_->starts.load(), 10);
}

TEST_F(ServiceChannelTest, AStartThatHangsIsAnsweredAfterTheBoundAndNotStartedTwice) {
    useControl(os::ServiceState::Stopped, true);
    SetUpServiceChannel();
    const MethodResult first = call("startService");
    EXPECT_EQ(first.value.toInteger(), 1);
    const MethodResult second = call("startService");
    EXPECT_EQ(second.value.toInteger(), 1);
    // Both answers came while the one worker still hangs in its first start.
    EXPECT_EQ(log_->made.load(), 1);
    EXPECT_EQ(log_->starts.load(), 1);
    log_->release();
}
