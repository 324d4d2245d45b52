// The command line and the environment of the engine program.
#pragma once
#include "platform/query_engine/datasource_url.h"
#include "platform/query_engine/schema.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace molv::query_engine {

struct Options {
    bool rawQueries = false;
    int port = 4466;
    std::string host = "127.0.0.1";
    // Time limits and pauses by name; tests set short ones, the program runs on the production values.
    std::map<std::string, int> timeouts;

    int timeoutMs(const std::string& name, int productionMs) const {
        auto it = timeouts.find(name);
        return it == timeouts.end() ? productionMs : it->second;
    }
};

struct Startup {
    Schema schema;
    // Nothing when no usable address was given; queries then answer a connection error.
    std::optional<DatasourceUrl> url;
    // Every query must carry it; never empty.
    std::string token;
};

// Nothing (with the reason) for an unknown flag, a bad port or a host that is not loopback.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);
// Reads PRISMA_DML, OVERWRITE_DATASOURCES and ENGINE_TOKEN; nothing for a schema that does not parse
// or a missing or empty token.
std::optional<Startup> readEnvironment(const Options& options, std::string& error);

} // namespace molv::query_engine
