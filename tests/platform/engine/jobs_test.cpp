/*
 * Runs coroutine jobs through Jobs and checks which of their results, errors and progress reports
 * still reach the caller. Each job waits on a Gate, so a test fixes the order in which jobs end by
 * the order in which it opens the gates. The usual path is to start a job, then supersede, cancel
 * or destroy what runs it, then open the gate and look at what was applied. The fixture collects
 * what reaches the global error hook, which shows whether a dropped job stayed silent.
 */
#include "platform/engine/jobs.h"

#include "platform/engine/error_hook.h"
#include "tests/support/test_env.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <stdexcept>

namespace molv {
namespace {

// A job whose end the test decides: it waits for the gate's signal and returns its value.
// Resumption after a signal is delivered through the event loop, so open() lets it run.
struct Gate : QObject {
    Q_OBJECT
public:
    void open() {
        emit opened();
        // Handling one event may post another, so several rounds are run. The count is a fixed
        // bound and not a wait for the job's end: the checks after open() rely on these rounds
        // being enough.
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    }
signals:
    void opened();
};

// The gate is taken by value so that the coroutine's frame keeps it alive across the wait. A QCoro
// task runs at once up to its first wait, so the signal is already being listened for when the
// call returns. A signal emitted earlier would be missed.
QCoro::Task<int> waitFor(std::shared_ptr<Gate> gate, int value) {
    co_await qCoro(gate.get(), &Gate::opened);
    co_return value;
}

QCoro::Task<int> failAfter(std::shared_ptr<Gate> gate) {
    co_await qCoro(gate.get(), &Gate::opened);
    throw std::runtime_error("job failed");
}

// The first report is made during the call itself, before the returned task is handed to anyone.
// The second is made only after the gate opens.
QCoro::Task<void> reportThenWait(std::shared_ptr<Gate> gate, std::function<void(int)> progress) {
    progress(1);
    co_await qCoro(gate.get(), &Gate::opened);
    progress(2);
}

class JobsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setErrorHandler([this](const QString& message) { errors.append(message); });
    }
    // The handler captures this fixture, so it must be removed before the fixture is destroyed.
    void TearDown() override { setErrorHandler({}); }
    QStringList errors;
};

TEST_F(JobsTest, OwnerDeletedMidJobDropsTheResult) {
    auto gate = std::make_shared<Gate>();
    std::optional<int> applied;
    auto jobs = std::make_unique<Jobs>();
    jobs->start(waitFor(gate, 7), [&](int v) { applied = v; });
    EXPECT_TRUE(jobs->isRunning());
    jobs.reset();
    gate->open();
    EXPECT_FALSE(applied);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(JobsTest, NewestStartSupersedesTheRunningJob) {
    auto first = std::make_shared<Gate>();
    auto second = std::make_shared<Gate>();
    QList<int> applied;
    Jobs jobs(Jobs::Policy::NewestWins);
    jobs.start(waitFor(first, 1), [&](int v) { applied.append(v); });
    jobs.start(waitFor(second, 2), [&](int v) { applied.append(v); });
    // The newer job ends first while the older one still waits at its gate. The older one must no
    // longer count, so isRunning() is already false here.
    second->open();
    EXPECT_FALSE(jobs.isRunning());
    first->open(); // the superseded job ends late: dropped, and it does not count as running
    EXPECT_EQ(applied, QList<int>{2});
    EXPECT_FALSE(jobs.isRunning());
}

TEST_F(JobsTest, OverlappingJobsDeliverEveryResultInArrivalOrder) {
    auto first = std::make_shared<Gate>();
    auto second = std::make_shared<Gate>();
    QList<int> applied;
    Jobs jobs(Jobs::Policy::EveryResult);
    jobs.start(waitFor(first, 1), [&](int v) { applied.append(v); });
    jobs.start(waitFor(second, 2), [&](int v) { applied.append(v); });
    // Opened in reverse, so the expected list 2, 1 shows that results come in the order the jobs
    // end and not in the order they were started.
    second->open();
    EXPECT_TRUE(jobs.isRunning());
    first->open();
    EXPECT_EQ(applied, (QList<int>{2, 1}));
    EXPECT_FALSE(jobs.isRunning());
}

TEST_F(JobsTest, AThrowingJobReachesTheErrorHookWhenStartedAndTheAwaiterWhenRun) {
    Jobs jobs;
    auto gate = std::make_shared<Gate>();
    bool applied = false;
    jobs.start(failAfter(gate), [&](int) { applied = true; });
    gate->open();
    EXPECT_FALSE(applied);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.front().contains(QStringLiteral("job failed")));
    EXPECT_FALSE(jobs.isRunning());

    auto later = std::make_shared<Gate>();
    // The test is held in await() on the next line and cannot open the gate itself, so a timer
    // does it from the event loop. The lambda's copy of the pointer keeps the gate alive until
    // then.
    QTimer::singleShot(0, later.get(), [later] { later->open(); });
    EXPECT_THROW(test::await(jobs.run(failAfter(later), [](int) {})), std::runtime_error);
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(JobsTest, ARunEndsWithItsJobAlsoWhenItsResultWasDropped) {
    auto gate = std::make_shared<Gate>();
    auto jobs = std::make_unique<Jobs>();
    bool applied = false;
    QCoro::Task<void> run = jobs->run(waitFor(gate, 3), [&](int) { applied = true; });
    // The task from run() outlives the Jobs it came from. It must still finish when its job does,
    // or the code awaiting it would never go on.
    jobs.reset();
    QTimer::singleShot(0, gate.get(), [gate] { gate->open(); });
    test::await(std::move(run));
    EXPECT_FALSE(applied);
}

TEST_F(JobsTest, ProgressForwardsOnlyWhileTheJobCounts) {
    auto gate = std::make_shared<Gate>();
    QList<int> seen;
    Jobs jobs;
    // The argument is evaluated before start() is entered, and the job reports 1 while it is being
    // made. A relay therefore belongs to the job started next and must forward before that job is
    // registered.
    jobs.start(reportThenWait(gate, jobs.relay([&](int step) { seen.append(step); })));
    EXPECT_EQ(seen, QList<int>{1}); // reported before the job's first wait
    jobs.cancel();
    EXPECT_FALSE(jobs.isRunning());
    gate->open();
    EXPECT_EQ(seen, QList<int>{1});

    auto next = std::make_shared<Gate>();
    seen.clear();
    jobs.start(reportThenWait(next, jobs.relay([&](int step) { seen.append(step); })));
    auto newer = std::make_shared<Gate>();
    jobs.start(waitFor(newer, 0)); // supersedes: its relay goes quiet
    next->open();
    EXPECT_EQ(seen, QList<int>{1});
    newer->open();
}

TEST_F(JobsTest, AJobAsksWhetherItStillCounts) {
    Jobs jobs;
    // Taken before the start, the question refers to the job started next. The second start()
    // turns its answer to false although the first job is still waiting.
    std::function<bool()> counts = jobs.stillCounts();
    auto gate = std::make_shared<Gate>();
    jobs.start(waitFor(gate, 1));
    EXPECT_TRUE(counts());
    auto newer = std::make_shared<Gate>();
    jobs.start(waitFor(newer, 2));
    EXPECT_FALSE(counts());
    gate->open();
    newer->open();
}

TEST_F(JobsTest, AJobWithinAnOwnerEndsWhenTheOwnerCancels) {
    Jobs session(Jobs::Policy::EveryResult);
    // The session is passed as owner, so its cancel also ends the jobs of loads. It is declared
    // first and is therefore destroyed after loads.
    Jobs loads(Jobs::Policy::NewestWins, &session);
    auto gate = std::make_shared<Gate>();
    bool applied = false;
    loads.start(waitFor(gate, 1), [&](int) { applied = true; });
    session.cancel();
    EXPECT_FALSE(loads.isRunning());
    gate->open();
    EXPECT_FALSE(applied);
    EXPECT_FALSE(loads.isRunning());

    auto again = std::make_shared<Gate>();
    loads.start(waitFor(again, 2), [&](int) { applied = true; });
    EXPECT_TRUE(loads.isRunning());
    again->open();
    EXPECT_TRUE(applied); // a job started after the cancel counts
}

} // namespace
} // namespace molv

#include "jobs_test.moc"
