// The one thread that owns the app.db connection: every SQLite call runs there, one job at a time in
// the order the jobs were queued, and the UI thread awaits each job's result.
#pragma once
#include "app/tool/serial_queue.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QPromise>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace molv {

// A bound value or a column value: NULL, a 64-bit integer or a text.
using SqlValue = std::variant<std::monostate, std::int64_t, QString>;

class SqliteError : public std::runtime_error {
public:
    SqliteError(int code, const QString& message);
    int code() const { return code_; }

private:
    int code_;
};

// One prepared statement; lives only inside a worker job.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, const QString& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    void bindAll(const std::vector<SqlValue>& values);
    // One step: true while a row is available, false when done. Errors throw.
    bool step();
    int columnCount() const;
    QString columnName(int index) const;
    SqlValue column(int index) const;

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// The connection as the worker jobs see it. Never touched outside the worker thread.
class SqliteConnection {
public:
    // How long a statement waits for a lock that another connection (a second console on the same
    // folder) holds before it fails.
    static constexpr const char* kBusyTimeout = "appDbBusy";
    static constexpr int kDefaultBusyTimeoutMs = 5000;

    ~SqliteConnection();
    void open(const QString& path);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    // Runs statements that take no values and answer nothing (schema, pragmas, transactions).
    void exec(const QString& sql);
    std::int64_t queryInteger(const QString& sql);
    sqlite3* handle() const;

private:
    sqlite3* db_ = nullptr;
};

class SqliteWorker {
public:
    SqliteWorker();
    // Closes the connection on the worker after every queued job has run.
    ~SqliteWorker();
    SqliteWorker(const SqliteWorker&) = delete;
    SqliteWorker& operator=(const SqliteWorker&) = delete;

    // Queues the job at once (so jobs keep the order of the calls) and resumes the caller on its own
    // thread with the job's result or its error.
    template <typename R>
    QCoro::Task<R> run(std::function<R(SqliteConnection&)> job);

private:
    std::unique_ptr<SqliteConnection> connection_;
    SerialQueue queue_;
};

template <typename R>
QCoro::Task<R> SqliteWorker::run(std::function<R(SqliteConnection&)> job) {
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> future = promise->future();
    promise->start();
    queue_.post([connection = connection_.get(), promise, job = std::move(job)] {
        try {
            if constexpr (std::is_void_v<R>)
                job(*connection);
            else
                promise->addResult(job(*connection));
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    if constexpr (std::is_void_v<R>)
        co_await future;
    else
        co_return co_await future;
}

} // namespace molv
