// Decoding a large store reply on the store's own worker, so that the UI thread keeps drawing while
// thousands of rows are parsed and turned into records. The work owns what it needs (moved in) and
// hands back its result, or its exception, which is thrown again on the awaiting thread.
#pragma once
#include <QCoroFuture>
#include <QCoroTask>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace molv::off_thread {

// Replies from this size on are parsed on the worker; smaller ones take less than a millisecond.
inline constexpr qsizetype kInlineBytes = 64 * 1024;
// Lists from this length on are turned into records on the worker.
inline constexpr size_t kInlineRows = 256;

// The decode worker: one thread of its own, so that a long job elsewhere (a password hash on the
// global pool) never holds a store reply back.
QThreadPool& pool();

// Runs work() on the decode worker and completes on the calling thread with what it returned.
template <typename Work>
QCoro::Task<std::invoke_result_t<Work&>> run(Work work) {
    using Result = std::invoke_result_t<Work&>;
    struct Outcome {
        std::optional<Result> value;
        std::exception_ptr error;
    };
    auto outcome = std::make_shared<Outcome>();
    // Shared with the job only through the outcome: no reference into this frame crosses threads.
    QFuture<void> job = QtConcurrent::run(&pool(), [outcome, work = std::move(work)]() mutable {
        try {
            outcome->value.emplace(work());
        } catch (...) {
            outcome->error = std::current_exception();
        }
    });
    co_await job;
    if (outcome->error) std::rethrow_exception(outcome->error);
    co_return std::move(*outcome->value);
}

} // namespace molv::off_thread
