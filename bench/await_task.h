// Runs the event loop until a task ends, for benchmarks (they link no test support). A task that
// throws hands its exception on; one that has not ended after `limit` stops the benchmark.
#pragma once
#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace molv::bench {

template <typename T>
T run(QCoro::Task<T> task, std::chrono::seconds limit = std::chrono::seconds(600)) {
    // A void task's result is this empty one.
    using Result = std::conditional_t<std::is_void_v<T>, bool, T>;
    QEventLoop loop;
    std::optional<Result> result;
    std::exception_ptr failure;
    bool finished = false;
    auto body = [](QCoro::Task<T> t, std::optional<Result>* out, std::exception_ptr* failed, bool* ended,
                   QEventLoop* l) -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(t);
                out->emplace(true);
            } else {
                out->emplace(co_await std::move(t));
            }
        } catch (...) {
            *failed = std::current_exception();
        }
        *ended = true;
        l->quit();
    };
    auto outer = body(std::move(task), &result, &failure, &finished, &loop);
    if (!finished) {
        QTimer::singleShot(limit, &loop, [&limit] {
            qFatal("a benchmark task did not end within %lld s", static_cast<long long>(limit.count()));
        });
        loop.exec();
    }
    if (failure) std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<T>) return std::move(*result);
}

} // namespace molv::bench
