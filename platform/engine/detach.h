// Starts a task that nobody awaits. Its exception goes to the error hook instead of being dropped.
#pragma once
#include "platform/engine/error_hook.h"

#include <QCoroTask>
#include <utility>

namespace molv {

namespace detail {
template <typename T>
QCoro::Task<void> runDetached(QCoro::Task<T> task) {
    try {
        co_await std::move(task);
    } catch (...) {
        reportError(std::current_exception());
    }
}
} // namespace detail

template <typename T>
void detach(QCoro::Task<T>&& task) {
    detail::runDetached(std::move(task));
}

} // namespace molv
