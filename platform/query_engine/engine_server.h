// The engine's HTTP side: the status route and the query route in front of the database connection,
// on loopback only.
#pragma once
#include "platform/query_engine/options.h"

#include <memory>
#include <string>

namespace molv::query_engine {

class DbWorker;

class EngineServer {
public:
    // Every query must carry "Authorization: Bearer <token>".
    EngineServer(DbWorker& worker, std::string token, const Options& options);
    ~EngineServer();
    EngineServer(const EngineServer&) = delete;
    EngineServer& operator=(const EngineServer&) = delete;

    // The port now listened on (the system's choice for 0); -1 when the port cannot be had.
    int bind(const std::string& host, int port);
    // Serves until stop(); runs on a thread of its own.
    void listen();
    bool isRunning() const;
    // Ends listen(); only once listen() has started running.
    void stop();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace molv::query_engine
