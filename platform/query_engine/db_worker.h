// The one database thread: it makes the connection, runs every statement and is the only thread that
// touches the connection. HTTP threads hand it requests and wait for the answer.
#pragma once
#include "platform/query_engine/datasource_url.h"
#include "platform/query_engine/options.h"
#include "platform/query_engine/query_document.h"
#include "platform/query_engine/schema.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

namespace molv::query_engine {

class DbWorker {
public:
    DbWorker(Schema schema, std::optional<DatasourceUrl> url, Options options);
    ~DbWorker();

    // The reply body for one parsed operation: {"data": ...} or {"errors": [...]}. Blocks the calling
    // (HTTP) thread until the database thread has answered.
    nlohmann::ordered_json run(Operation op);
    // Finishes the queued work, closes the connection and ends the thread.
    void stop();

private:
    void loop(Schema schema, std::optional<DatasourceUrl> url, Options options);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    // Set on the database thread; used only there.
    class Executor* executor_ = nullptr;
    std::thread thread_;
};

} // namespace molv::query_engine
