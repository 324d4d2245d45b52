#include "platform/query_engine/engine_server.h"

#include "platform/query_engine/db_worker.h"
#include "platform/query_engine/engine_error.h"

#include <httplib.h>

namespace molv::query_engine {

using json = nlohmann::ordered_json;

namespace {

constexpr const char* kJson = "application/json; charset=utf-8";

// Constant-time comparison, so the answer time tells nothing about the token.
bool sameToken(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

void reply(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), kJson);
}

} // namespace

class EngineServer::Impl {
public:
    httplib::Server server;
};

EngineServer::EngineServer(DbWorker& worker, std::string token, const Options&) : impl_(std::make_unique<Impl>()) {
    httplib::Server& server = impl_->server;
    // Several HTTP threads feed the one database thread, so a client's idle keep-alive connection
    // never holds up another request.
    server.new_task_queue = [] { return new httplib::ThreadPool(8); };
    server.set_payload_max_length(16 * 1024 * 1024);
    // Replies are small; without it each one waits for the peer's delayed acknowledgement.
    server.set_tcp_nodelay(true);

    server.Get("/status", [](const httplib::Request&, httplib::Response& res) { reply(res, 200, json{{"status", "ok"}}); });
    server.Post("/", [&worker, token = std::move(token)](const httplib::Request& req, httplib::Response& res) {
        if (!token.empty() && !sameToken(req.get_header_value("Authorization"), "Bearer " + token)) {
            reply(res, 401, errorBody(EngineError("", "Unauthorized")));
            return;
        }
        json body = json::parse(req.body, nullptr, false);
        if (body.is_discarded() || !body.is_object() || !body.contains("query") || !body["query"].is_string()) {
            reply(res, 400, errorBody(validationError("the body must be a JSON object with a query text")));
            return;
        }
        try {
            reply(res, 200, worker.run(parseDocument(body["query"].get<std::string>())));
        } catch (const EngineError& e) {
            reply(res, 200, errorBody(e));
        }
    });
}

EngineServer::~EngineServer() = default;

int EngineServer::bind(const std::string& host, int port) {
    if (port == 0) return impl_->server.bind_to_any_port(host);
    return impl_->server.bind_to_port(host, port) ? port : -1;
}

void EngineServer::listen() { impl_->server.listen_after_bind(); }

bool EngineServer::isRunning() const { return impl_->server.is_running(); }

void EngineServer::stop() { impl_->server.stop(); }

} // namespace molv::query_engine
