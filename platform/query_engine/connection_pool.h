// The HTTP side's threads: one per open connection, started when a connection finds none idle, up to a
// limit that a handful of idle or slow connections cannot reach.
#pragma once
#include "platform/query_engine/http_library.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace molv::query_engine {

class ConnectionPool : public httplib::TaskQueue {
public:
    explicit ConnectionPool(std::size_t maxThreads);
    ~ConnectionPool() override;

    void enqueue(std::function<void()> fn) override;
    // Ends the threads once the queued connections are served.
    void shutdown() override;

private:
    void work();

    const std::size_t maxThreads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    std::size_t idle_ = 0;
    bool shutdown_ = false;
};

} // namespace molv::query_engine
