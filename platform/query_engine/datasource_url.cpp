#include "platform/query_engine/datasource_url.h"

namespace molv::query_engine {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> percentDecode(std::string_view in) {
    std::string out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        if (i + 2 >= in.size()) return std::nullopt;
        int hi = hexValue(in[i + 1]), lo = hexValue(in[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += char(hi * 16 + lo);
        i += 2;
    }
    return out;
}

} // namespace

std::optional<DatasourceUrl> parseDatasourceUrl(std::string_view url) {
    DatasourceUrl result;
    constexpr std::string_view kFile = "file:";
    constexpr std::string_view kMysql = "mysql://";
    if (url.substr(0, kFile.size()) == kFile) {
        result.kind = DatasourceUrl::SqliteFile;
        result.path = std::string(url.substr(kFile.size()));
        if (result.path.empty()) return std::nullopt;
        return result;
    }
    if (url.substr(0, kMysql.size()) != kMysql) return std::nullopt;
    result.kind = DatasourceUrl::Mysql;
    std::string_view rest = url.substr(kMysql.size());
    std::size_t query = rest.find('?');
    if (query != std::string_view::npos) rest = rest.substr(0, query);
    std::size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    if (slash != std::string_view::npos) {
        auto db = percentDecode(rest.substr(slash + 1));
        if (!db) return std::nullopt;
        result.database = *db;
    }
    std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
        std::string_view userInfo = authority.substr(0, at);
        authority = authority.substr(at + 1);
        std::size_t colon = userInfo.find(':');
        auto user = percentDecode(userInfo.substr(0, colon));
        if (!user) return std::nullopt;
        result.user = *user;
        if (colon != std::string_view::npos) {
            auto password = percentDecode(userInfo.substr(colon + 1));
            if (!password) return std::nullopt;
            result.password = *password;
        }
    }
    std::string_view portText;
    if (!authority.empty() && authority[0] == '[') {
        std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        result.host = std::string(authority.substr(1, close - 1));
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':') return std::nullopt;
            portText = after.substr(1);
            if (portText.empty()) return std::nullopt;
        }
    } else {
        std::size_t colon = authority.find(':');
        result.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) {
            portText = authority.substr(colon + 1);
            if (portText.empty()) return std::nullopt;
        }
    }
    if (result.host.empty()) return std::nullopt;
    if (!portText.empty()) {
        if (portText.size() > 5) return std::nullopt;
        int port = 0;
        for (char c : portText) {
            if (c < '0' || c > '9') return std::nullopt;
            port = port * 10 + (c - '0');
        }
        if (port < 1 || port > 65535) return std::nullopt;
        result.port = port;
    }
    return result;
}

} // namespace molv::query_engine
