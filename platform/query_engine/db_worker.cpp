#include "platform/query_engine/db_worker.h"

#include "platform/query_engine/engine_error.h"
#include "platform/query_engine/event_log.h"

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
    : executor_(std::move(schema), std::move(url), std::move(options)) {}

DbWorker::~DbWorker() {
    stop();
}

void DbWorker::stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    executor_.close();
}

json DbWorker::run(Operation op) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return errorBody(EngineError("P1001", "The query engine is shutting down."));
    try {
        return json{{"data", executor_.run(op)}};
    } catch (const EngineError& e) {
        event_log::write("WARN", "Query failed" + (e.code().empty() ? std::string() : " (" + e.code() + ")"));
        return errorBody(e);
    } catch (const std::exception&) {
        event_log::write("ERROR", "Query failed with an internal error");
        return errorBody(EngineError("", "Internal error of the query engine"));
    }
}

} // namespace molv::query_engine
