// The data-source addresses the engine opens: "file:<path>" for SQLite (the path taken as written:
// it may hold a backslash, a drive letter, "#", "%" or blanks) and
// "mysql://user:password@host[:port]/db" with percent-encoded user and password.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace molv::query_engine {

struct DatasourceUrl {
    enum Kind { SqliteFile, Mysql } kind = SqliteFile;
    std::string path; // SQLite
    std::string user; // MySQL, decoded
    std::string password; // MySQL, decoded
    std::string host; // without brackets
    int port = 3306;
    std::string database;
};

// Nothing for an address that is neither form or is malformed.
std::optional<DatasourceUrl> parseDatasourceUrl(std::string_view url);

} // namespace molv::query_engine
