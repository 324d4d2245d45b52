// The process's one app.db, opened (and seeded when the file is new) on first use and kept until exit.
#pragma once
#include "app/databases/app_database.h"

#include <QCoroTask>
#include <QString>
#include <coroutine>
#include <deque>
#include <exception>
#include <memory>

namespace molv {

class GlobalDB {
public:
    static GlobalDB& instance();

    // The open database. Calls that come while the first one is still opening wait for it and resume
    // in the order in which they asked. A missing or bad seed asset fails the call that opened the
    // file, after the database has been kept. UI thread only.
    QCoro::Task<std::shared_ptr<AppDatabase>> database();

    // Forgets the open database once its queued statements have run (tests).
    void resetForTests();

private:
    // What a caller waiting for the opening gets back. Shared, because the compiler may copy the
    // awaiter that refers to it.
    struct WaitSlot {
        std::coroutine_handle<> handle;
        std::shared_ptr<AppDatabase> database;
        std::exception_ptr error;
    };
    struct Waiter {
        GlobalDB* owner;
        std::shared_ptr<WaitSlot> slot;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h);
        void await_resume() const noexcept {}
    };

    GlobalDB() = default;
    QCoro::Task<std::shared_ptr<AppDatabase>> openAndSeed();
    void releaseWaiters(const std::shared_ptr<AppDatabase>& database, const std::exception_ptr& error);

    std::shared_ptr<AppDatabase> database_;
    bool opening_ = false;
    std::deque<std::shared_ptr<WaitSlot>> waiters_;
};

} // namespace molv
