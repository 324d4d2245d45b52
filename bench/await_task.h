// Runs the event loop until a task ends, for benchmarks (they link no test support).
#pragma once
#include <QCoroTask>
#include <QEventLoop>
#include <optional>
#include <type_traits>
#include <utility>

namespace molv::bench {

template <typename T>
T run(QCoro::Task<T> task) {
    QEventLoop loop;
    if constexpr (std::is_void_v<T>) {
        bool done = false;
        auto body = [](QCoro::Task<void> t, bool* finished, QEventLoop* l) -> QCoro::Task<void> {
            co_await std::move(t);
            *finished = true;
            l->quit();
        };
        auto outer = body(std::move(task), &done, &loop);
        if (!done) loop.exec();
    } else {
        std::optional<T> result;
        auto body = [](QCoro::Task<T> t, std::optional<T>* out, QEventLoop* l) -> QCoro::Task<void> {
            out->emplace(co_await std::move(t));
            l->quit();
        };
        auto outer = body(std::move(task), &result, &loop);
        if (!result) loop.exec();
        return std::move(*result);
    }
}

} // namespace molv::bench
