// A MySQL server as a database connection, through MariaDB Connector/C (loaded on first use).
#pragma once
#include "platform/query_engine/database.h"
#include "platform/query_engine/datasource_url.h"

#include <memory>

namespace molv::query_engine {

struct MysqlLimits {
    // Whole seconds, as the client library counts them.
    unsigned connectS = 5;
    unsigned readS = 20;
    unsigned writeS = 20;
};

// Connects to the server at the address; throws DbError (number 0 when the client library itself
// is missing).
std::unique_ptr<DbConnection> openMysql(const DatasourceUrl& url, const MysqlLimits& limits);

} // namespace molv::query_engine
