// Runs parsed operations against the database. One request at a time may use it (the owner's lock);
// the connection it opens is kept, with its prepared statements, until it fails or the engine stops.
#pragma once
#include "platform/query_engine/database.h"
#include "platform/query_engine/datasource_url.h"
#include "platform/query_engine/options.h"
#include "platform/query_engine/query_document.h"
#include "platform/query_engine/schema.h"
#include "platform/query_engine/sql_builder.h"

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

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
    void close();

    // A transaction that spans requests, for the client's read-change-write steps: the operations
    // run in it until commit() or rollback(). SQLite takes its write lock at the start; MySQL reads
    // what others committed (read committed), so a row lock the client takes orders its steps.
    void begin();
    void commit();
    // Never throws; a connection that was lost has ended the transaction with it.
    void rollback();
    bool inTransaction() const { return inTransaction_; }

private:
    using Clock = std::chrono::steady_clock;

    void ensureOpen();
    bool lostWhileIdle();
    // The statement run with its values; its rows are read before the next one runs.
    std::shared_ptr<DbStatement> execute(const Statement& statement, const Model* model, bool raw);
    // Transaction control, which no statement of the operations' kind carries.
    void control(const std::string& sql);
    nlohmann::ordered_json readRow(const DbStatement& rows, const Model& model, const Columns& columns) const;
    nlohmann::ordered_json readRows(DbStatement& rows, const Model& model, const Columns& columns,
                                    bool firstOnly) const;
    Columns selection(const Model& model, const Operation& op) const;
    EngineError translate(const DbError& error, const Model* model, bool raw, Clock::duration waited = {});
    nlohmann::ordered_json runRaw(const Operation& op);

    Schema schema_;
    std::optional<DatasourceUrl> url_;
    Options options_;
    SqlBuilder sql_;
    std::unique_ptr<DbConnection> db_;
    bool inTransaction_ = false;
    // When the last request ended; a MySQL connection idle for longer is checked before it is used.
    Clock::time_point lastUsed_;
};

} // namespace molv::query_engine
