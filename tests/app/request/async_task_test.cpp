#include "app/request/async_task.h"

#include "app/isolate/message_port.h"
#include "platform/engine/error_hook.h"
#include "tests/support/test_env.h"

#include <QCoreApplication>
#include <QStringList>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <stdexcept>

using namespace molv;

namespace {

// The script of the gated tasks: each task waits for its gate, which the test opens.
QStringList events;
std::map<int, std::unique_ptr<isolate::ReceivePort>> gates;

QCoro::Task<int> gatedTask(int item) {
    events << QStringLiteral("start %1").arg(item);
    isolate::ReceivePort* gate = gates.at(item).get();
    const QVariant opened = co_await gate->first();
    if (opened.toString() == QLatin1String("throw")) throw std::runtime_error("scripted failure");
    events << QStringLiteral("end %1").arg(item);
    co_return item;
}

QCoro::Task<int> immediateTask(int item) {
    if (item % 3 == 0) throw std::runtime_error("fails before it waits");
    co_return item;
}

std::vector<std::uintptr_t> stackMarks;
// A local of an ordinary function marks the stack depth it runs at (a coroutine's own locals live
// in its frame, which the allocator may place anywhere).
[[gnu::noinline]] std::uintptr_t stackDepth() {
    volatile char here = 0;
    return reinterpret_cast<std::uintptr_t>(&here);
}
QCoro::Task<int> markingTask(int item) {
    stackMarks.push_back(stackDepth());
    co_return item;
}

struct AsyncTaskTest : ::testing::Test {
    AsyncTaskTest() {
        events.clear();
        gates.clear();
        setErrorHandler([this](const QString& message) { errors << message; });
    }
    ~AsyncTaskTest() override {
        setErrorHandler({});
        gates.clear();
    }
    static QList<int> makeGates(int n) {
        QList<int> items;
        for (int i = 1; i <= n; ++i) {
            gates[i] = std::make_unique<isolate::ReceivePort>();
            items << i;
        }
        return items;
    }
    // Opens one gate and lets the event loop run until that task has gone on.
    static void open(int item, const QString& how = QStringLiteral("go")) {
        gates.at(item)->sendPort().send(how);
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    }
    QStringList errors;
};

} // namespace

TEST_F(AsyncTaskTest, FiveStartAtOnceAndEachCompletionStartsOneMoreResultsInFinishingOrder) {
    const QList<int> items = makeGates(7);
    auto batch = asyncTask::asyncTaskCompleter(items, &gatedTask);
    EXPECT_EQ(events, QStringList({"start 1", "start 2", "start 3", "start 4", "start 5"}));

    for (int item : {3, 1, 6, 2, 7, 5, 4}) open(item);
    const QList<int> results = test::await(std::move(batch));
    EXPECT_EQ(results, QList<int>({3, 1, 6, 2, 7, 5, 4}));
    EXPECT_EQ(events, QStringList({"start 1", "start 2", "start 3", "start 4", "start 5", "end 3", "start 6", "end 1",
                                   "start 7", "end 6", "end 2", "end 7", "end 5", "end 4"}));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(AsyncTaskTest, ThrowingTasksCountAsFinishedWithoutAResultAndReachTheHook) {
    const QList<int> items = makeGates(7);
    auto batch = asyncTask::asyncTaskCompleter(items, &gatedTask);
    open(2, QStringLiteral("throw"));
    for (int item : {1, 3, 4, 5, 6}) open(item);
    open(7, QStringLiteral("throw"));
    EXPECT_EQ(test::await(std::move(batch)), QList<int>({1, 3, 4, 5, 6}));
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].contains("scripted failure"));

    // Tasks that end or fail before any wait complete the batch at once.
    errors.clear();
    const QList<int> immediate =
        test::await(asyncTask::asyncTaskCompleter(QList<int>({1, 2, 3, 4, 5, 6, 7}), &immediateTask));
    EXPECT_EQ(immediate, QList<int>({1, 2, 4, 5, 7}));
    EXPECT_EQ(errors.size(), 2);
}

TEST_F(AsyncTaskTest, AnEmptyListCompletesAtOnce) {
    EXPECT_TRUE(test::await(asyncTask::asyncTaskCompleter(QList<int>(), &gatedTask)).isEmpty());
    EXPECT_TRUE(events.isEmpty());
}

// A thousand tasks that never wait must not start one another ever deeper on the stack.
TEST_F(AsyncTaskTest, TasksThatNeverWaitDoNotNest) {
    stackMarks.clear();
    QList<int> items;
    for (int i = 0; i < 1000; ++i) items << i;
    const QList<int> results = test::await(asyncTask::asyncTaskCompleter(items, &markingTask));
    EXPECT_EQ(results, items);
    const auto [low, high] = std::minmax_element(stackMarks.begin(), stackMarks.end());
    EXPECT_LT(*high - *low, 4096u);
}
