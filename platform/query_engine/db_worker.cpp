#include "platform/query_engine/db_worker.h"

#include "platform/query_engine/engine_error.h"
#include "platform/query_engine/event_log.h"

#include <algorithm>

namespace molv::query_engine {

using json = nlohmann::ordered_json;

namespace {

EngineError transactionGone() {
    return EngineError("P2028", "Transaction API error: Transaction not found. It has ended or its time ran out.");
}

json failed(const std::exception& error) {
    if (const auto* e = dynamic_cast<const EngineError*>(&error)) {
        event_log::write("WARN", "Query failed" + (e->code().empty() ? std::string() : " (" + e->code() + ")"));
        return errorBody(*e);
    }
    event_log::write("ERROR", "Query failed with an internal error");
    return errorBody(EngineError("", "Internal error of the query engine"));
}

} // namespace

json errorBody(const EngineError& error) {
    json entry{{"error", error.what()}};
    if (!error.code().empty()) {
        entry["user_facing_error"] =
            json{{"is_panic", false}, {"message", error.what()}, {"meta", error.meta()}, {"error_code", error.code()}};
    }
    return json{{"errors", json::array({entry})}};
}

DbWorker::DbWorker(Schema schema, std::optional<DatasourceUrl> url, Options options)
    : executor_(std::move(schema), std::move(url), std::move(options)) {
    reaper_ = std::thread([this] { expireTransactions(); });
}

DbWorker::~DbWorker() {
    stop();
    if (reaper_.joinable()) reaper_.join();
}

void DbWorker::stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    open_.reset();
    executor_.close();
    changed_.notify_all();
}

bool DbWorker::waitForConnection(std::unique_lock<std::mutex>& lock) {
    changed_.wait(lock, [this] { return stopping_ || !open_; });
    return !stopping_;
}

bool DbWorker::isOpen(const std::string& transaction) {
    if (!open_ || open_->id != transaction) return false;
    if (executor_.inTransaction() && Clock::now() < open_->deadline) return true;
    executor_.rollback();
    endOpen();
    return false;
}

void DbWorker::endOpen() {
    open_.reset();
    changed_.notify_all();
}

void DbWorker::expireTransactions() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        if (!open_) {
            changed_.wait(lock);
            continue;
        }
        if (Clock::now() < open_->deadline) {
            changed_.wait_until(lock, open_->deadline);
            continue;
        }
        event_log::write("WARN", "A transaction was not ended in time: rolled back");
        executor_.rollback();
        endOpen();
    }
}

json DbWorker::run(Operation op, const std::string& transaction) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (transaction.empty() && !waitForConnection(lock))
        return errorBody(EngineError("P1001", "The query engine is shutting down."));
    if (stopping_) return errorBody(EngineError("P1001", "The query engine is shutting down."));
    if (!transaction.empty() && !isOpen(transaction)) return errorBody(transactionGone());
    try {
        return json{{"data", executor_.run(op)}};
    } catch (const std::exception& e) {
        // What a failed step left is not what the client meant to commit.
        if (!transaction.empty()) {
            executor_.rollback();
            endOpen();
        }
        return failed(e);
    }
}

json DbWorker::begin(int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!waitForConnection(lock)) return errorBody(EngineError("P1001", "The query engine is shutting down."));
    try {
        executor_.begin();
    } catch (const std::exception& e) {
        return failed(e);
    }
    const int ms = std::clamp(timeoutMs, 1, kMaxTransactionMs);
    open_ = Open{std::to_string(++opened_), Clock::now() + std::chrono::milliseconds(ms)};
    changed_.notify_all();
    return json{{"data", json{{"id", open_->id}}}};
}

json DbWorker::end(const std::string& transaction, bool commit) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return errorBody(EngineError("P1001", "The query engine is shutting down."));
    if (!isOpen(transaction)) return errorBody(transactionGone());
    try {
        if (commit)
            executor_.commit();
        else
            executor_.rollback();
    } catch (const std::exception& e) {
        endOpen();
        return failed(e);
    }
    endOpen();
    return json{{"data", json::object()}};
}

} // namespace molv::query_engine
