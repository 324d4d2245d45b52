/*
 * Turns the command line and the environment into checked settings. Both entry points return
 * nothing and put a reason into error when a value is refused. The environment is read in a fixed
 * order: the schema comes first, because it names the datasource and may name the variable that
 * holds its address; an override list may then replace that address; the token is checked last. An
 * unusable address does not stop the start, but a missing token does.
 */
#include "platform/query_engine/options.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdlib>

#ifdef _WIN32
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#endif

namespace molv::query_engine {

namespace {

// Dotted IPv4 (127.0.0.1) or IPv6 text (::1, ::ffff:127.0.0.1) that names this machine.
bool isLoopbackAddress(const std::string& text) {
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) != 1) return false;
    const unsigned char* b = v6.s6_addr;
    bool zeroes = true;
    // Both accepted IPv6 forms begin with ten zero bytes; the last six tell them apart.
    for (int i = 0; i < 10; ++i) zeroes = zeroes && b[i] == 0;
    if (!zeroes) return false;
    if (b[10] == 0 && b[11] == 0 && b[12] == 0 && b[13] == 0 && b[14] == 0) return b[15] == 1; // ::1
    return b[10] == 0xff && b[11] == 0xff && b[12] == 127; // v4-mapped 127.x.y.z
}

std::optional<int> portNumber(const std::string& text) {
    int port = -1;
    const char* end = text.data() + text.size();
    auto [rest, error] = std::from_chars(text.data(), end, port);
    // from_chars stops at the first character that is no digit, so "4466x" fails on rest != end.
    // "-1" parses but is out of range, 99999999999 sets the error, and 0 is allowed.
    if (error != std::errc() || rest != end || port < 0 || port > 65535) return std::nullopt;
    return port;
}

} // namespace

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
            // Steps over the value so that the loop does not read it as a flag. When a flag is
            // repeated, the last value stays.
            const std::string& v = args[++i];
            if (a == "--port") {
                std::optional<int> port = portNumber(v);
                if (!port) {
                    error = "Invalid --port";
                    return std::nullopt;
                }
                o.port = *port;
            } else {
                if (v != "localhost" && !isLoopbackAddress(v)) {
                    error = "The host must be a loopback address";
                    return std::nullopt;
                }
                // The name is replaced by a numeric address, so no name lookup can lead it
                // elsewhere.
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

int base64Digit(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// The standard alphabet; padding may be left out, anything else that is not a digit refuses the text.
std::optional<std::string> base64Decode(std::string_view text) {
    std::size_t pads = 0;
    while (pads < 2 && !text.empty() && text.back() == '=') {
        text.remove_suffix(1);
        ++pads;
    }
    // With padding the full length must be a multiple of four: "TQ==" passes and "TQ=" does not. A
    // single digit left over carries 6 bits, too few for a byte.
    if ((pads && (text.size() + pads) % 4 != 0) || text.size() % 4 == 1) return std::nullopt;
    std::string out;
    out.reserve(text.size() * 3 / 4);
    unsigned bits = 0;
    int count = 0;
    for (char c : text) {
        const int d = base64Digit(c);
        if (d < 0) return std::nullopt;
        // Each digit adds 6 bits and a byte is taken once 8 are there. For "TQ" the digits 19 and
        // 16 make 1232 with 12 bits; 4 stay behind, and 1232 >> 4 is 77, the letter "M". Bits left
        // at the end are dropped.
        bits = (bits << 6) | unsigned(d);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += char((bits >> count) & 0xff);
        }
    }
    return out;
}

std::optional<std::string> environmentVariable(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

// Gives nothing both for an unset variable and for text that is not Base64; a caller that must
// tell them apart asks environmentVariable first.
std::optional<std::string> base64Env(const char* name) {
    std::optional<std::string> text = environmentVariable(name);
    return text ? base64Decode(*text) : std::nullopt;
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
        url = environmentVariable(s.schema.datasource.urlEnv.c_str()).value_or(std::string());
    if (environmentVariable("OVERWRITE_DATASOURCES")) {
        std::optional<std::string> text = base64Env("OVERWRITE_DATASOURCES");
        // With exceptions off, bad JSON gives a discarded value. Neither that nor the null of a
        // failed decode is an array, so one check covers both.
        auto list = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
        if (!list.is_array()) {
            error = "OVERWRITE_DATASOURCES is not the Base64 of a JSON list";
            return std::nullopt;
        }
        for (const auto& entry : list) {
            // Entries of another shape or for another datasource are passed over; among several
            // that match, the last one wins.
            if (entry.is_object() && entry.contains("name") && entry["name"].is_string() &&
                entry["name"] == s.schema.datasource.name && entry.contains("url") && entry["url"].is_string())
                url = entry["url"].get<std::string>();
        }
    }
    s.url = parseDatasourceUrl(url);
    // Without a token anyone on the machine could read and change the store.
    s.token = environmentVariable("ENGINE_TOKEN").value_or(std::string());
    if (s.token.empty()) {
        error = "ENGINE_TOKEN is missing or empty: the query engine does not serve without a token";
        return std::nullopt;
    }
    return s;
}

} // namespace molv::query_engine
