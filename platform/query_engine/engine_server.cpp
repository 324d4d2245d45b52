#include "platform/query_engine/engine_server.h"

#include "platform/os/exclusive_port.h"
#include "platform/query_engine/connection_pool.h"
#include "platform/query_engine/db_worker.h"
#include "platform/query_engine/engine_error.h"
#include "platform/query_engine/request_stream.h"

#include <algorithm>
#include <cstdint>

namespace molv::query_engine {

using json = nlohmann::ordered_json;

namespace {

constexpr const char* kJson = "application/json; charset=utf-8";
// Threads for open connections. The store client keeps a few; anyone else on the machine may hold
// some with requests that never finish, each only until its read deadline.
constexpr std::size_t kMaxConnectionThreads = 64;
// Requests on one kept-alive connection before the engine closes it. The store client keeps its
// connection for its whole life; every close costs it a new connection and a thread here.
constexpr std::size_t kKeepAliveRequests = 100000;
// The header that names the transaction an operation belongs to.
constexpr const char* kTransactionHeader = "X-transaction-id";
constexpr int kDefaultTransactionMs = 5000;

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

// Set by a refusal on the connection's own thread: the body that was not read must not be taken for
// the next request.
thread_local bool closeAfterReply = false;

// httplib's server with the connection loop replaced: the wait for a request, its headers and its
// body each have their own deadline, whatever pace the peer sends at.
class GuardedServer : public httplib::Server {
public:
    explicit GuardedServer(const query_engine::Options& options)
        : idleMs_(options.timeoutMs("httpIdle", 5000)), headersMs_(options.timeoutMs("httpHeaders", 2000)),
          bodyMs_(options.timeoutMs("httpBody", 5000)), writeMs_(options.timeoutMs("httpWrite", 5000)) {}

private:
    bool process_and_close_socket(socket_t sock) override {
        using Clock = RequestStream::Clock;
        RequestStream stream(sock, writeMs_);
        bool ok = false;
        closeAfterReply = false;
        for (std::size_t left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
            if (!stream.waitReadable(Clock::now() + std::chrono::milliseconds(idleMs_))) break;
            stream.setDeadline(Clock::now() + std::chrono::milliseconds(headersMs_));
            bool closed = false;
            ok = process_request(stream, left == 1, closed, [this, &stream](httplib::Request&) {
                stream.setDeadline(Clock::now() + std::chrono::milliseconds(bodyMs_));
            });
            if (!stream.flush()) ok = false;
            if (!ok || closed || closeAfterReply) break;
        }
        closeConnection(sock);
        return ok;
    }

    const int idleMs_, headersMs_, bodyMs_, writeMs_;
};

} // namespace

class EngineServer::Impl {
public:
    explicit Impl(const Options& options) : server(options) {}
    GuardedServer server;
};

EngineServer::EngineServer(DbWorker& worker, std::string token, const Options& options)
    : impl_(std::make_unique<Impl>(options)) {
    httplib::Server& server = impl_->server;
    // Each connection has a thread of its own that runs its queries itself, so a client's idle
    // keep-alive connection never holds up another request.
    server.new_task_queue = [] { return new ConnectionPool(kMaxConnectionThreads); };
    server.set_payload_max_length(16 * 1024 * 1024);
    server.set_keep_alive_max_count(kKeepAliveRequests);
    // Replies are small; without it each one waits for the peer's delayed acknowledgement.
    server.set_tcp_nodelay(true);
    server.set_socket_options(os::exclusivePortOptions<socket_t>);

    // The token is checked as soon as the headers are in: a stranger's body is never waited for.
    server.set_pre_routing_handler([token = std::move(token)](const httplib::Request& req, httplib::Response& res) {
        if (req.path == "/status") return httplib::Server::HandlerResponse::Unhandled;
        if (token.empty() || !sameToken(req.get_header_value("Authorization"), "Bearer " + token)) {
            reply(res, 401, errorBody(EngineError("", "Unauthorized")));
            res.set_header("Connection", "close");
            closeAfterReply = true;
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server.Get("/status", [](const httplib::Request&, httplib::Response& res) {
        reply(res, 200, json{{"status", "ok"}});
    });
    server.Post("/", [&worker](const httplib::Request& req, httplib::Response& res) {
        // Only the query text is needed; a plain (sorted) object reads any number of keys in n log n.
        nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
        if (body.is_discarded() || !body.is_object() || !body.contains("query") || !body["query"].is_string()) {
            reply(res, 400, errorBody(validationError("the body must be a JSON object with a query text")));
            return;
        }
        try {
            reply(
                res, 200,
                worker.run(parseDocument(body["query"].get<std::string>()), req.get_header_value(kTransactionHeader)));
        } catch (const EngineError& e) {
            reply(res, 200, errorBody(e));
        }
    });
    // The client's read-change-write steps: a transaction opened here takes the operations that
    // name it in their header until it is committed, rolled back or its time runs out.
    server.Post("/transaction/start", [&worker](const httplib::Request& req, httplib::Response& res) {
        nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
        int timeoutMs = kDefaultTransactionMs;
        if (body.is_object() && body.contains("timeout") && body["timeout"].is_number_integer())
            timeoutMs =
                int(std::clamp<std::int64_t>(body["timeout"].get<std::int64_t>(), 1, DbWorker::kMaxTransactionMs));
        reply(res, 200, worker.begin(timeoutMs));
    });
    server.Post(R"(/transaction/([^/]+)/(commit|rollback))",
                [&worker](const httplib::Request& req, httplib::Response& res) {
                    reply(res, 200, worker.end(req.matches[1].str(), req.matches[2].str() == "commit"));
                });
}

EngineServer::~EngineServer() = default;

int EngineServer::bind(const std::string& host, int port) {
    if (port == 0) return impl_->server.bind_to_any_port(host);
    return impl_->server.bind_to_port(host, port) ? port : -1;
}

void EngineServer::listen() {
    impl_->server.listen_after_bind();
}

bool EngineServer::isRunning() const {
    return impl_->server.is_running();
}

void EngineServer::stop() {
    impl_->server.stop();
}

} // namespace molv::query_engine
