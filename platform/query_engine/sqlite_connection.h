// The SQLite file as a database connection, on the SQLite C API.
#pragma once
#include "platform/query_engine/database.h"

#include <memory>
#include <string>

namespace molv::query_engine {

// Opens (and makes, when missing) the file at the path as written; a writer that holds the file
// is waited for up to busyTimeoutMs. Throws DbError.
std::unique_ptr<DbConnection> openSqlite(const std::string& path, int busyTimeoutMs);

} // namespace molv::query_engine
