// The query-engine program: answers the store client's query texts over loopback HTTP from a SQLite
// file or a MySQL server. It ends when its standard input closes, so it never outlives its client.
#include "platform/query_engine/db_worker.h"
#include "platform/query_engine/engine_error.h"
#include "platform/query_engine/event_log.h"
#include "platform/query_engine/options.h"

#include <QByteArray>
#include <QCoreApplication>
#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace molv::query_engine;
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

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    QCoreApplication app(argc, argv); // driver plugins are found through the application's library paths

    std::string error;
    std::optional<Options> options = parseOptions(args, error);
    if (!options) {
        event_log::write("ERROR", error);
        return 1;
    }
    std::optional<Startup> startup = readEnvironment(*options, error);
    if (!startup) {
        event_log::write("ERROR", error);
        return 1;
    }
    if (!startup->url)
        event_log::write("WARN", "No usable datasource URL: every query will answer a connection error");

    DbWorker worker(startup->schema, startup->url, options->rawQueries);
    const std::string token = startup->token;

    httplib::Server server;
    // Several HTTP threads feed the one database thread, so a client's idle keep-alive connection
    // never holds up another request.
    server.new_task_queue = [] { return new httplib::ThreadPool(8); };
    server.set_payload_max_length(16 * 1024 * 1024);
    // Replies are small; without it each one waits for the peer's delayed acknowledgement.
    server.set_tcp_nodelay(true);

    server.Get("/status", [](const httplib::Request&, httplib::Response& res) { reply(res, 200, json{{"status", "ok"}}); });
    server.Post("/", [&worker, &token](const httplib::Request& req, httplib::Response& res) {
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

    int port = options->port;
    if (port == 0) {
        port = server.bind_to_any_port(options->host);
    } else if (!server.bind_to_port(options->host, port)) {
        port = -1;
    }
    if (port <= 0) {
        event_log::write("ERROR", "Could not listen on the requested port", json{{"port", std::to_string(options->port)}});
        return 1;
    }
    std::thread http([&server] { server.listen_after_bind(); });
    event_log::write("INFO", "Started query engine http server on http://" + options->host + ":" + std::to_string(port),
                     json{{"ip", options->host}, {"port", std::to_string(port)}});

    char buffer[512];
    while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
    }
    event_log::write("INFO", "Standard input closed: the query engine stops");
    server.stop();
    // The listening thread may still be on its way into its loop; it is not waited for, so that the
    // engine always ends.
    http.detach();
    worker.stop();
    std::fflush(stdout);
    std::_Exit(0);
}
