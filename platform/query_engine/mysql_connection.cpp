/*
 * Runs SQL on a MySQL server through a client library that is loaded at run time. openMysql
 * connects a handle and wraps it in a connection; prepare makes statements that share ownership of
 * the session, so the handle closes after the last of them. A statement is used in the order
 * execute, next until it returns false with value read for each row, then finish or another
 * execute. Values travel through buffers whose addresses the library keeps, so the vectors that
 * hold them must not move between binding and use.
 */
#include "platform/query_engine/mysql_connection.h"

#include "platform/query_engine/mariadb_library.h"

#include <limits>

namespace molv::query_engine {

using json = nlohmann::ordered_json;

namespace {

// The session; closed once the connection and every statement of it are gone.
struct Session {
    const MariadbLibrary& api;
    MYSQL* mysql;
    ~Session() { api.mysql_close(mysql); }
};
using SessionPtr = std::shared_ptr<Session>;

// Types that are read into a 64-bit integer. YEAR counts as a number, while DECIMAL falls to the
// default and is read as text, which keeps its exact digits.
bool isIntegerType(enum_field_types type) {
    switch (type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_YEAR: return true;
    default: return false;
    }
}

class MysqlStatement : public DbStatement {
public:
    MysqlStatement(SessionPtr session, MYSQL_STMT* statement)
        : s_(std::move(session)), api_(s_->api), stmt_(statement) {}
    // The body runs before s_ is released, so the result and the statement are given back while
    // the session is still open.
    ~MysqlStatement() override {
        finish();
        api_.mysql_stmt_close(stmt_);
    }

    void execute(const std::vector<json>& binds) override {
        finish();
        // Reset so that a run that returns rows reports 0 for both instead of the numbers of an
        // earlier run.
        changes_ = 0;
        insertId_ = 0;
        bindParameters(binds);
        if (api_.mysql_stmt_execute(stmt_) != 0) fail();
        // No result columns means a statement such as INSERT or UPDATE: its counts are taken here
        // and next has nothing to fetch.
        if (api_.mysql_stmt_field_count(stmt_) == 0) {
            const my_ulonglong affected = api_.mysql_stmt_affected_rows(stmt_);
            // The all-ones value is the library's error mark and not a count; a plain cast would
            // report -1 rows.
            changes_ = affected == my_ulonglong(-1) ? 0 : std::int64_t(affected);
            insertId_ = std::int64_t(api_.mysql_stmt_insert_id(stmt_));
            return;
        }
        bindColumns();
        // Brings the whole result to the client, so the session can run other statements while
        // next walks through the rows.
        if (api_.mysql_stmt_store_result(stmt_) != 0) fail();
        hasResult_ = true;
    }

    bool next() override {
        if (!hasResult_) return false;
        const int rc = api_.mysql_stmt_fetch(stmt_);
        if (rc == MYSQL_NO_DATA) return false;
        // Truncation is no failure here: a text longer than its 256-byte buffer is expected, and
        // the loop below reads it again.
        if (rc != 0 && rc != MYSQL_DATA_TRUNCATED) fail();
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            Column& c = columns_[i];
            if (c.isNull || c.bindType != MYSQL_TYPE_STRING) continue;
            // The library reports the full length even when it cut the value: 256 bytes fit and
            // are copied from small, while 300 bytes make text grow to 300 and are fetched again
            // from offset 0.
            if (c.length <= sizeof c.small) {
                c.text.assign(c.small, c.length);
                continue;
            }
            // Longer than the bound buffer: read the whole value on its own.
            c.text.assign(c.length, '\0');
            MYSQL_BIND whole{};
            whole.buffer_type = MYSQL_TYPE_STRING;
            whole.buffer = c.text.data();
            whole.buffer_length = c.length;
            if (api_.mysql_stmt_fetch_column(stmt_, &whole, unsigned(i), 0) != 0) fail();
        }
        return true;
    }

    DbValue value(int column) const override {
        const Column& c = columns_.at(std::size_t(column));
        if (c.isNull) return std::monostate();
        switch (c.bindType) {
        case MYSQL_TYPE_LONGLONG:
            // An unsigned value past the signed range comes back as the real number it is.
            if (c.isUnsigned && std::uint64_t(c.integer) > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
                return double(std::uint64_t(c.integer));
            return c.integer;
        case MYSQL_TYPE_DOUBLE: return c.real;
        default: return c.text;
        }
    }

    std::int64_t changes() const override { return changes_; }
    std::int64_t lastInsertId() const override { return insertId_; }

    void finish() override {
        if (hasResult_) api_.mysql_stmt_free_result(stmt_);
        hasResult_ = false;
    }

private:
    // Holds what a bind points at until the execute call has read it. Text is not copied: the
    // pointer leads into the caller's binds, which must live until execute returns.
    struct Parameter {
        std::int64_t integer = 0;
        double real = 0;
        const std::string* text = nullptr;
        unsigned long length = 0;
    };
    // Landing place of one result column. Each fetch writes here through the pointers set in
    // bindColumns, and next then moves text values from small into text.
    struct Column {
        enum_field_types bindType = MYSQL_TYPE_STRING;
        my_bool isUnsigned = 0;
        my_bool isNull = 0;
        my_bool error = 0;
        unsigned long length = 0;
        std::int64_t integer = 0;
        double real = 0;
        char small[256];
        std::string text;
    };

    [[noreturn]] void fail() { throw DbError(int(api_.mysql_stmt_errno(stmt_)), api_.mysql_stmt_error(stmt_)); }

    void bindParameters(const std::vector<json>& binds) {
        const unsigned long count = api_.mysql_stmt_param_count(stmt_);
        // The library reads one bind per parameter marker, so a shorter list would make it read
        // past the end of paramBinds_.
        if (binds.size() != count) throw DbError(0, "Parameter count mismatch");
        if (count == 0) return;
        // Both vectors get their final size before an address is taken; growing them inside the
        // loop could leave earlier binds pointing at freed memory.
        parameters_.assign(binds.size(), Parameter());
        paramBinds_.assign(binds.size(), MYSQL_BIND{});
        for (std::size_t i = 0; i < binds.size(); ++i) {
            const json& v = binds[i];
            Parameter& p = parameters_[i];
            MYSQL_BIND& b = paramBinds_[i];
            if (v.is_null()) {
                b.buffer_type = MYSQL_TYPE_NULL;
            } else if (v.is_boolean() || v.is_number_integer()) {
                p.integer = v.is_boolean() ? (v.get<bool>() ? 1 : 0) : v.get<std::int64_t>();
                b.buffer_type = MYSQL_TYPE_LONGLONG;
                b.buffer = &p.integer;
            } else if (v.is_number_float()) {
                p.real = v.get<double>();
                b.buffer_type = MYSQL_TYPE_DOUBLE;
                b.buffer = &p.real;
            } else {
                p.text = &v.get_ref<const std::string&>();
                p.length = static_cast<unsigned long>(p.text->size());
                b.buffer_type = MYSQL_TYPE_STRING;
                b.buffer = const_cast<char*>(p.text->data());
                b.buffer_length = p.length;
                b.length = &p.length;
            }
        }
        if (api_.mysql_stmt_bind_param(stmt_, paramBinds_.data()) != 0) fail();
    }

    // Integers and reals are read as such; every other type as its text.
    void bindColumns() {
        const unsigned count = api_.mysql_stmt_field_count(stmt_);
        // Column types are looked up when the count differs from the one held, as on the first run
        // with rows; otherwise the known types are used again.
        if (columns_.size() != count) {
            MYSQL_RES* meta = api_.mysql_stmt_result_metadata(stmt_);
            if (!meta) fail();
            const MYSQL_FIELD* fields = api_.mysql_fetch_fields(meta);
            columns_ = std::vector<Column>(count);
            for (unsigned i = 0; i < count; ++i) {
                Column& c = columns_[i];
                if (isIntegerType(fields[i].type)) {
                    c.bindType = MYSQL_TYPE_LONGLONG;
                    c.isUnsigned = (fields[i].flags & UNSIGNED_FLAG) != 0;
                } else if (fields[i].type == MYSQL_TYPE_FLOAT || fields[i].type == MYSQL_TYPE_DOUBLE) {
                    c.bindType = MYSQL_TYPE_DOUBLE;
                }
            }
            api_.mysql_free_result(meta);
        }
        resultBinds_.assign(count, MYSQL_BIND{});
        for (unsigned i = 0; i < count; ++i) {
            Column& c = columns_[i];
            MYSQL_BIND& b = resultBinds_[i];
            b.buffer_type = c.bindType;
            b.is_null = &c.isNull;
            b.error = &c.error;
            b.length = &c.length;
            b.is_unsigned = c.isUnsigned;
            if (c.bindType == MYSQL_TYPE_LONGLONG) {
                b.buffer = &c.integer;
            } else if (c.bindType == MYSQL_TYPE_DOUBLE) {
                b.buffer = &c.real;
            } else {
                b.buffer = c.small;
                b.buffer_length = sizeof c.small;
            }
        }
        if (api_.mysql_stmt_bind_result(stmt_, resultBinds_.data()) != 0) fail();
    }

    // Must stay declared before api_, whose initialiser reads s_->api: members are initialised in
    // the order of their declaration.
    SessionPtr s_;
    const MariadbLibrary& api_;
    MYSQL_STMT* stmt_;
    std::vector<Parameter> parameters_;
    std::vector<MYSQL_BIND> paramBinds_;
    std::vector<Column> columns_;
    std::vector<MYSQL_BIND> resultBinds_;
    bool hasResult_ = false;
    std::int64_t changes_ = 0;
    std::int64_t insertId_ = 0;
};

class MysqlConnection : public DbConnection {
public:
    explicit MysqlConnection(SessionPtr session) : s_(std::move(session)) {}

    std::shared_ptr<DbStatement> prepare(const std::string& sql) override {
        const MariadbLibrary& api = s_->api;
        MYSQL_STMT* statement = api.mysql_stmt_init(s_->mysql);
        if (!statement) throw DbError(int(api.mysql_errno(s_->mysql)), api.mysql_error(s_->mysql));
        if (api.mysql_stmt_prepare(statement, sql.data(), static_cast<unsigned long>(sql.size())) != 0) {
            // The number and the text are read from the statement, so this has to happen before
            // the close frees it.
            DbError error(int(api.mysql_stmt_errno(statement)), api.mysql_stmt_error(statement));
            api.mysql_stmt_close(statement);
            throw error;
        }
        return std::make_shared<MysqlStatement>(s_, statement);
    }

    // Fetches no result, so a text that returns rows would leave them pending and put the session
    // out of step for the next command.
    void run(const std::string& sql) override {
        const MariadbLibrary& api = s_->api;
        if (api.mysql_real_query(s_->mysql, sql.data(), static_cast<unsigned long>(sql.size())) != 0)
            throw DbError(int(api.mysql_errno(s_->mysql)), api.mysql_error(s_->mysql));
    }

    bool alive() override { return s_->api.mysql_ping(s_->mysql) == 0; }

private:
    SessionPtr s_;
};

} // namespace

std::unique_ptr<DbConnection> openMysql(const DatasourceUrl& url, const MysqlLimits& limits) {
    std::string missing;
    const MariadbLibrary* api = mariadbLibrary(missing);
    if (!api) throw DbError(0, missing);
    MYSQL* mysql = api->mysql_init(nullptr);
    if (!mysql) throw DbError(0, "the MariaDB client library is out of memory");
    // Owns the handle from here on, so a failed connect closes it as the exception leaves the
    // function.
    SessionPtr session(new Session{*api, mysql});
    // The library applies these options while connecting, so they have to be set before
    // mysql_real_connect.
    api->mysql_options(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &limits.connectS);
    api->mysql_options(mysql, MYSQL_OPT_READ_TIMEOUT, &limits.readS);
    api->mysql_options(mysql, MYSQL_OPT_WRITE_TIMEOUT, &limits.writeS);
    api->mysql_options(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // Found rows, not changed rows: an UPDATE that matched a row but wrote the values it already had
    // counts that row, as on SQLite, so a caller can tell "no such row" from "nothing to change".
    if (!api->mysql_real_connect(mysql, url.host.c_str(), url.user.c_str(), url.password.c_str(),
                                 url.database.empty() ? nullptr : url.database.c_str(), unsigned(url.port), nullptr,
                                 CLIENT_FOUND_ROWS))
        throw DbError(int(api->mysql_errno(mysql)), api->mysql_error(mysql));
    return std::make_unique<MysqlConnection>(std::move(session));
}

} // namespace molv::query_engine
