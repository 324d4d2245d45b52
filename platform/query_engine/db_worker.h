// The engine's database side: the one connection and the lock that lets one request at a time use
// it. A request runs on the thread that received it, so a query on a connection of its own costs no
// hop to another thread; requests that arrive together wait for each other here.
#pragma once
#include "platform/query_engine/datasource_url.h"
#include "platform/query_engine/executor.h"
#include "platform/query_engine/options.h"
#include "platform/query_engine/query_document.h"
#include "platform/query_engine/schema.h"

#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>

namespace molv::query_engine {

class DbWorker {
public:
    DbWorker(Schema schema, std::optional<DatasourceUrl> url, Options options);
    ~DbWorker();

    // The reply body for one parsed operation: {"data": ...} or {"errors": [...]}. Blocks the calling
    // (HTTP) thread while another request has the connection.
    nlohmann::ordered_json run(Operation op);
    // Lets the request that has the connection finish, then closes it; later requests are refused.
    void stop();

private:
    std::mutex mutex_;
    bool stopping_ = false;
    Executor executor_;
};

} // namespace molv::query_engine
