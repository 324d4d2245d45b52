// The query-engine program: answers the store client's query texts over loopback HTTP from a SQLite
// file or a MySQL server. It ends when its standard input closes, so it never outlives its client.
#include "platform/query_engine/db_worker.h"
#include "platform/query_engine/engine_server.h"
#include "platform/query_engine/event_log.h"
#include "platform/query_engine/options.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace molv::query_engine;

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);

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
    if (!startup->url) event_log::write("WARN", "No usable datasource URL: every query will answer a connection error");

    DbWorker worker(startup->schema, startup->url, *options);
    EngineServer server(worker, startup->token, *options);
    const int port = server.bind(options->host, options->port);
    if (port <= 0) {
        event_log::write("ERROR", "Could not listen on the requested port",
                         nlohmann::ordered_json{{"port", std::to_string(options->port)}});
        return 1;
    }
    std::thread http([&server] { server.listen(); });
    event_log::write("INFO", "Started query engine http server on http://" + options->host + ":" + std::to_string(port),
                     nlohmann::ordered_json{{"ip", options->host}, {"port", std::to_string(port)}});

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
