// The engine's database side: the one connection and the lock that lets one request at a time use
// it. A request runs on the thread that received it, so a query on a connection of its own costs no
// hop to another thread; requests that arrive together wait for each other here. A transaction
// that the client opened has the connection to itself until it ends or its time runs out.
#pragma once
#include "platform/query_engine/datasource_url.h"
#include "platform/query_engine/executor.h"
#include "platform/query_engine/options.h"
#include "platform/query_engine/query_document.h"
#include "platform/query_engine/schema.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

namespace molv::query_engine {

class DbWorker {
public:
    // The longest a transaction may stay open; a client that asks for more gets this.
    static constexpr int kMaxTransactionMs = 60000;

    DbWorker(Schema schema, std::optional<DatasourceUrl> url, Options options);
    ~DbWorker();

    // The reply body for one parsed operation: {"data": ...} or {"errors": [...]}. Blocks the calling
    // (HTTP) thread while another request or another transaction has the connection. With a
    // transaction id the operation runs in that transaction; a failed one ends it, rolled back.
    nlohmann::ordered_json run(Operation op, const std::string& transaction = {});
    // Opens a transaction that is rolled back unless committed within timeoutMs:
    // {"data": {"id": <text>}} or the errors.
    nlohmann::ordered_json begin(int timeoutMs);
    // Commits or rolls back the transaction: {"data": {}} or the errors (one that ended already,
    // or whose time ran out, is an error).
    nlohmann::ordered_json end(const std::string& transaction, bool commit);
    // Lets the request that has the connection finish, then closes it; later requests are refused.
    void stop();

private:
    using Clock = std::chrono::steady_clock;
    struct Open {
        std::string id;
        Clock::time_point deadline;
    };

    // Waits until no transaction holds the connection; false when the engine stops.
    bool waitForConnection(std::unique_lock<std::mutex>& lock);
    // Whether the transaction of that id is open; ends it when its connection ended it.
    bool isOpen(const std::string& transaction);
    void endOpen();
    void expireTransactions();

    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    std::optional<Open> open_;
    std::uint64_t opened_ = 0;
    Executor executor_;
    // Rolls back a transaction whose client went quiet, so that its locks do not hold other
    // workstations.
    std::thread reaper_;
};

} // namespace molv::query_engine
