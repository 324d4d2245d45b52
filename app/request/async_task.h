// The batch runner: one task per item, at most five in flight, results in the order the tasks
// finish. The task is a plain function (a captureless lambda converts to one): what a task needs
// beyond its item travels in the item, so no capturing lambda coroutine outlives its captures.
#pragma once
#include "platform/engine/detach.h"
#include "platform/engine/error_hook.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <algorithm>
#include <coroutine>
#include <deque>
#include <memory>
#include <utility>

namespace molv {

// One printer's result: the codes of the steps that succeeded, empty when the printer failed.
struct SinglePrinterTaskResult {
    qint64 id = 0;
    QList<int> codes;
};

// The printers of ids that did not take their task, in the order of ids: no result with codes
// (a task that threw gave none).
inline QList<qint64> notTaken(const QList<qint64>& ids, const QList<SinglePrinterTaskResult>& results) {
    QList<qint64> out;
    for (const qint64 id : ids)
        if (std::none_of(results.begin(), results.end(),
                         [id](const SinglePrinterTaskResult& r) { return r.id == id && !r.codes.isEmpty(); }))
            out << id;
    return out;
}

template <typename Row>
struct SinglePrinterTaskCommonResult {
    qint64 id = 0;
    QList<Row> rows;
};

namespace asyncTask {

inline constexpr int kMaxInFlight = 5;

template <typename Item, typename Result>
using TaskFunction = QCoro::Task<Result> (*)(Item);

namespace detail {

template <typename Item, typename Result>
struct Batch : std::enable_shared_from_this<Batch<Item, Result>> {
    TaskFunction<Item, Result> task = nullptr;
    std::deque<Item> queue;
    QList<Result> results;
    int running = 0;
    bool starting = false; // a start is under way: completions only count, the loop starts the next
    bool complete = false;
    std::coroutine_handle<> waiter;

    void start(Item item) {
        ++running;
        // Runs the task up to its first suspension (or to its end) before returning.
        molv::detach(runOne(this->shared_from_this(), std::move(item)));
    }

    // Replaces finished tasks by queued items, one per completion, without nesting: a task that
    // ends without suspending comes back here through finished() and only counts.
    void refill() {
        if (starting) return;
        starting = true;
        while (!queue.empty() && running < kMaxInFlight) {
            Item next = std::move(queue.front());
            queue.pop_front();
            start(std::move(next));
        }
        starting = false;
        if (queue.empty() && running == 0 && !complete) {
            complete = true;
            if (auto w = std::exchange(waiter, nullptr)) w.resume();
        }
    }

    void finished() {
        --running;
        refill();
    }

    static QCoro::Task<void> runOne(std::shared_ptr<Batch> batch, Item item) {
        try {
            QCoro::Task<Result> pending = batch->task(std::move(item));
            Result result = co_await std::move(pending);
            batch->results.append(std::move(result));
        } catch (...) {
            // A failed task records no result; its error goes to the global hook, the batch goes on.
            molv::reportError(std::current_exception());
        }
        batch->finished();
    }

    struct Completion {
        std::shared_ptr<Batch> batch;
        bool await_ready() const noexcept { return batch->complete; }
        void await_suspend(std::coroutine_handle<> h) noexcept { batch->waiter = h; }
        void await_resume() const noexcept {}
    };
};

template <typename Item, typename Result>
QCoro::Task<QList<Result>> run(QList<Item> items, TaskFunction<Item, Result> task) {
    auto batch = std::make_shared<Batch<Item, Result>>();
    batch->task = task;
    for (Item& item : items) batch->queue.push_back(std::move(item));
    if (batch->queue.empty()) co_return QList<Result>();

    // The first five leave the queue before any of them starts, so a task that ends at once
    // does not start the sixth ahead of the second.
    std::deque<Item> first;
    while (!batch->queue.empty() && static_cast<int>(first.size()) < kMaxInFlight) {
        first.push_back(std::move(batch->queue.front()));
        batch->queue.pop_front();
    }
    batch->starting = true;
    for (Item& item : first) batch->start(std::move(item));
    batch->starting = false;
    batch->refill();

    typename Batch<Item, Result>::Completion completion{batch};
    co_await completion;
    co_return QList<Result>(batch->results);
}

} // namespace detail

// Runs task over the items: the first five start at once, in order; each finished task is
// replaced by the next item. A task that throws counts as finished with no result and its error
// reaches the global error hook. Completes with the results in finishing order.
template <typename Item, typename Result>
QCoro::Task<QList<Result>> asyncTaskCompleter(QList<Item> items, TaskFunction<Item, Result> task) {
    return detail::run<Item, Result>(std::move(items), task);
}

} // namespace asyncTask
} // namespace molv
