// Runs parsed operations against the database. Lives on the database thread only: the connection it
// opens may be used by no other thread.
#pragma once
#include "platform/query_engine/datasource_url.h"
#include "platform/query_engine/options.h"
#include "platform/query_engine/query_document.h"
#include "platform/query_engine/schema.h"
#include "platform/query_engine/sql_builder.h"

#include <QString>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>

class QSqlQuery;
class QSqlError;

namespace molv::query_engine {

class EngineError;

class Executor {
public:
    // An empty url means the schema named no usable address: every operation then fails with a
    // connection error.
    Executor(Schema schema, std::optional<DatasourceUrl> url, Options options);
    ~Executor();
    Executor(const Executor&) = delete;
    Executor& operator=(const Executor&) = delete;

    // The "data" object of the reply; throws EngineError.
    nlohmann::ordered_json run(const Operation& op);

private:
    using Clock = std::chrono::steady_clock;

    void ensureOpen();
    bool lostWhileIdle();
    void close();
    qlonglong sqliteTotalChanges();
    QSqlQuery execute(const Statement& statement, const Model* model, bool raw);
    nlohmann::ordered_json readRow(const QSqlQuery& query, const Model& model, const Columns& columns) const;
    nlohmann::ordered_json readRows(QSqlQuery& query, const Model& model, const Columns& columns, bool firstOnly) const;
    Columns selection(const Model& model, const Operation& op) const;
    EngineError translate(const QSqlError& error, const Model* model, bool raw, Clock::duration waited = {});
    nlohmann::ordered_json runRaw(const Operation& op);

    Schema schema_;
    std::optional<DatasourceUrl> url_;
    Options options_;
    SqlBuilder sql_;
    QString connection_;
    bool open_ = false;
    // When the last request ended; a MySQL connection idle for longer is checked before it is used.
    Clock::time_point lastUsed_;
};

} // namespace molv::query_engine
