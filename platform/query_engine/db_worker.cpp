#include "platform/query_engine/db_worker.h"

#include "platform/query_engine/engine_error.h"
#include "platform/query_engine/event_log.h"
#include "platform/query_engine/executor.h"

#include <future>

namespace molv::query_engine {

using json = nlohmann::ordered_json;

json errorBody(const EngineError& error) {
    json entry{{"error", error.what()}};
    if (!error.code().empty()) {
        entry["user_facing_error"] =
            json{{"is_panic", false}, {"message", error.what()}, {"meta", error.meta()}, {"error_code", error.code()}};
    }
    return json{{"errors", json::array({entry})}};
}

DbWorker::DbWorker(Schema schema, std::optional<DatasourceUrl> url, Options options)
    : thread_(&DbWorker::loop, this, std::move(schema), std::move(url), std::move(options)) {}

DbWorker::~DbWorker() {
    stop();
}

void DbWorker::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void DbWorker::loop(Schema schema, std::optional<DatasourceUrl> url, Options options) {
    Executor executor(std::move(schema), std::move(url), std::move(options));
    executor_ = &executor;
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) break;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
    executor_ = nullptr;
}

json DbWorker::run(Operation op) {
    auto promise = std::make_shared<std::promise<json>>();
    std::future<json> answer = promise->get_future();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return errorBody(EngineError("P1001", "The query engine is shutting down."));
        jobs_.push_back([this, promise, op = std::move(op)] {
            try {
                promise->set_value(json{{"data", executor_->run(op)}});
            } catch (const EngineError& e) {
                event_log::write("WARN", "Query failed" + (e.code().empty() ? std::string() : " (" + e.code() + ")"));
                promise->set_value(errorBody(e));
            } catch (const std::exception&) {
                event_log::write("ERROR", "Query failed with an internal error");
                promise->set_value(errorBody(EngineError("", "Internal error of the query engine")));
            }
        });
    }
    wake_.notify_one();
    return answer.get();
}

} // namespace molv::query_engine
