/*
 * Runs prepared statements on a SQLite file through the database interface. openSqlite makes the
 * connection, prepare compiles a text into a SqliteStatement, and execute binds the values and
 * takes the first step, after which next and value walk the rows. The connection and its
 * statements share ownership of the sqlite3 handle, so the file closes when the last of them goes.
 * Errors from SQLite are thrown as DbError with the message read from the handle.
 */
#include "platform/query_engine/sqlite_connection.h"

#include <sqlite3.h>

namespace molv::query_engine {

using json = nlohmann::ordered_json;

namespace {

using Handle = std::shared_ptr<sqlite3>;

[[noreturn]] void fail(sqlite3* db, int code) {
    throw DbError(code, sqlite3_errmsg(db));
}

class SqliteStatement : public DbStatement {
public:
    // The handle is kept so that the file stays open while any statement of it lives.
    SqliteStatement(Handle db, sqlite3_stmt* statement) : db_(std::move(db)), statement_(statement) {}
    ~SqliteStatement() override { sqlite3_finalize(statement_); }

    // Can be called again and again on one statement: finish() resets the previous run first,
    // since SQLite refuses to bind to a statement that is still being stepped. Values stay bound
    // across a reset, so they are cleared as well.
    void execute(const std::vector<json>& binds) override {
        finish();
        changes_ = 0;
        if (!statement_) return; // a text of blanks and comments runs as nothing
        sqlite3_clear_bindings(statement_);
        // SQLite treats an unbound parameter as NULL without complaint, so a wrong count has to be
        // caught here.
        if (int(binds.size()) != sqlite3_bind_parameter_count(statement_)) throw DbError(0, "Parameter count mismatch");
        // SQLite numbers its parameters from 1, the vector from 0.
        for (int i = 0; i < int(binds.size()); ++i) bind(i + 1, binds[std::size_t(i)]);
        const sqlite3_int64 before = sqlite3_total_changes64(db_.get());
        step();
        // The connection's count of changed rows stays that of the last statement that changed any,
        // through DDL and queries; a statement that left the total as it was changed nothing.
        if (sqlite3_total_changes64(db_.get()) != before) changes_ = sqlite3_changes64(db_.get());
        // The first step may already stand on a row. RowReady marks it as not yet handed out, so
        // that the first next() returns it without stepping past it.
        if (state_ == OnRow) state_ = RowReady;
    }

    bool next() override {
        if (state_ == RowReady) {
            state_ = OnRow;
            return true;
        }
        // After the last row the state is Done and no step is taken: stepping a finished statement
        // again would make SQLite run it from the start.
        if (state_ != OnRow) return false;
        step();
        return state_ == OnRow;
    }

    // Valid only while the statement stands on a row, that is after next() returned true. Texts
    // and blobs are copied, because SQLite's pointers die with the next step or reset.
    DbValue value(int column) const override {
        switch (sqlite3_column_type(statement_, column)) {
        case SQLITE_INTEGER: return std::int64_t(sqlite3_column_int64(statement_, column));
        case SQLITE_FLOAT: return sqlite3_column_double(statement_, column);
        case SQLITE_TEXT:
            return std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement_, column)),
                               std::size_t(sqlite3_column_bytes(statement_, column)));
        case SQLITE_BLOB: {
            const void* bytes = sqlite3_column_blob(statement_, column);
            const int size = sqlite3_column_bytes(statement_, column);
            // SQLite gives a null pointer for a blob of length zero, and that becomes an empty
            // string.
            return bytes ? std::string(static_cast<const char*>(bytes), std::size_t(size)) : std::string();
        }
        default: return std::monostate();
        }
    }

    std::int64_t changes() const override { return changes_; }
    // Belongs to the connection, not to this statement, so it has to be read before another insert
    // runs on the same handle.
    std::int64_t lastInsertId() const override { return sqlite3_last_insert_rowid(db_.get()); }

    void finish() override {
        if (statement_ && state_ != Idle) sqlite3_reset(statement_);
        state_ = Idle;
    }

private:
    void step() {
        const int rc = sqlite3_step(statement_);
        if (rc == SQLITE_ROW) {
            state_ = OnRow;
            return;
        }
        if (rc == SQLITE_DONE) {
            state_ = Done;
            return;
        }
        // The error is built before the reset, while the handle still holds the message of the
        // failed step. The reset then leaves the statement ready for another execute.
        DbError error(rc, sqlite3_errmsg(db_.get()));
        sqlite3_reset(statement_);
        state_ = Idle;
        throw error;
    }

    void bind(int index, const json& v) {
        int rc = SQLITE_OK;
        if (v.is_null())
            rc = sqlite3_bind_null(statement_, index);
        else if (v.is_boolean())
            rc = sqlite3_bind_int64(statement_, index, v.get<bool>() ? 1 : 0);
        else if (v.is_number_integer())
            rc = sqlite3_bind_int64(statement_, index, v.get<std::int64_t>());
        else if (v.is_number_float())
            rc = sqlite3_bind_double(statement_, index, v.get<double>());
        else {
            const std::string& text = v.get_ref<const std::string&>();
            // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's values need not outlive
            // the call. The length is passed, so a zero byte does not cut the text short.
            rc = sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        if (rc != SQLITE_OK) fail(db_.get(), rc);
    }

    enum State { Idle, RowReady, OnRow, Done };

    Handle db_;
    sqlite3_stmt* statement_;
    State state_ = Idle;
    std::int64_t changes_ = 0;
};

class SqliteConnection : public DbConnection {
public:
    explicit SqliteConnection(Handle db) : db_(std::move(db)) {}

    // The persistent flag tells SQLite that the statement will be kept and reused. A text without
    // any SQL gives SQLITE_OK and a null statement, which SqliteStatement accepts.
    std::shared_ptr<DbStatement> prepare(const std::string& sql) override {
        sqlite3_stmt* statement = nullptr;
        const int rc =
            sqlite3_prepare_v3(db_.get(), sql.data(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        if (rc != SQLITE_OK) fail(db_.get(), rc);
        return std::make_shared<SqliteStatement>(db_, statement);
    }

    void run(const std::string& sql) override {
        std::shared_ptr<DbStatement> statement = prepared(sql);
        statement->execute({});
        statement->finish();
    }

    // A local file has no server link that could drop.
    bool alive() override { return true; }

private:
    Handle db_;
};

} // namespace

std::unique_ptr<DbConnection> openSqlite(const std::string& path, int busyTimeoutMs) {
    sqlite3* raw = nullptr;
    // One request at a time uses the connection (the executor's lock), so SQLite's own is not needed.
    const int rc =
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // The handle takes ownership before rc is looked at, because SQLite usually returns a
    // connection even when opening fails, and that one must be closed too. raw is null when SQLite
    // could not allocate it, and then the message has to come from the code alone.
    Handle db(raw, [](sqlite3* d) { sqlite3_close_v2(d); });
    if (rc != SQLITE_OK) {
        if (!raw) throw DbError(rc, sqlite3_errstr(rc));
        fail(raw, rc);
    }
    sqlite3_busy_timeout(raw, busyTimeoutMs);
    return std::make_unique<SqliteConnection>(std::move(db));
}

} // namespace molv::query_engine
