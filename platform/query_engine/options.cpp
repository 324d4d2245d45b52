#include "platform/query_engine/options.h"

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <nlohmann/json.hpp>

namespace molv::query_engine {

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--enable-raw-queries") {
            o.rawQueries = true;
        } else if (a == "--enable-metrics" || a == "--enable-open-telemetry") {
            // accepted for the client's sake; this engine keeps no metrics
        } else if (a == "--port" || a == "--host") {
            if (i + 1 >= args.size()) {
                error = "Missing value after " + a;
                return std::nullopt;
            }
            const std::string& v = args[++i];
            if (a == "--port") {
                bool ok = false;
                int port = QString::fromStdString(v).toInt(&ok);
                if (!ok || port < 0 || port > 65535) {
                    error = "Invalid --port";
                    return std::nullopt;
                }
                o.port = port;
            } else {
                QHostAddress address(QString::fromStdString(v));
                if (v != "localhost" && (address.isNull() || !address.isLoopback())) {
                    error = "The host must be a loopback address";
                    return std::nullopt;
                }
                o.host = v == "localhost" ? "127.0.0.1" : v;
            }
        } else {
            error = "Unknown argument: " + a.substr(0, 40);
            return std::nullopt;
        }
    }
    return o;
}

namespace {

std::optional<std::string> base64Env(const char* name) {
    if (!qEnvironmentVariableIsSet(name)) return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(qgetenv(name), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return decoded.decoded.toStdString();
}

} // namespace

std::optional<Startup> readEnvironment(const Options&, std::string& error) {
    Startup s;
    std::optional<std::string> dml = base64Env("PRISMA_DML");
    if (!dml) {
        error = "PRISMA_DML is missing or not Base64";
        return std::nullopt;
    }
    try {
        s.schema = parseSchema(*dml);
    } catch (const SchemaError& e) {
        error = e.what();
        return std::nullopt;
    }
    std::string url = s.schema.datasource.url;
    if (!s.schema.datasource.urlEnv.empty())
        url = qEnvironmentVariable(s.schema.datasource.urlEnv.c_str()).toStdString();
    if (qEnvironmentVariableIsSet("OVERWRITE_DATASOURCES")) {
        std::optional<std::string> text = base64Env("OVERWRITE_DATASOURCES");
        auto list = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
        if (!list.is_array()) {
            error = "OVERWRITE_DATASOURCES is not the Base64 of a JSON list";
            return std::nullopt;
        }
        for (const auto& entry : list) {
            if (entry.is_object() && entry.value("name", "") == s.schema.datasource.name && entry.contains("url") &&
                entry["url"].is_string())
                url = entry["url"].get<std::string>();
        }
    }
    s.url = parseDatasourceUrl(url);
    // Without a token anyone on the machine could read and change the store.
    s.token = qEnvironmentVariable("ENGINE_TOKEN").toStdString();
    if (s.token.empty()) {
        error = "ENGINE_TOKEN is missing or empty: the query engine does not serve without a token";
        return std::nullopt;
    }
    return s;
}

} // namespace molv::query_engine
