/*
 * Wraps the SQLite C API so that failed opens, prepares, binds and steps become SqliteError
 * exceptions and destructors release the handles. A job takes the connection's handle, prepares a
 * SqliteStatement on it, binds values if it has any, then reads columns while step returns true.
 * exec and queryInteger do this for the simple cases.
 */
#include "app/databases/sqlite_worker.h"

#include "platform/engine/settings.h"

#include <sqlite3.h>

namespace molv {

namespace {
// Must run before another call on the same connection, because sqlite3_errmsg describes the latest
// one.
[[noreturn]] void fail(sqlite3* db, int code) {
    throw SqliteError(code, QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(code)));
}
} // namespace

SqliteError::SqliteError(int code, const QString& message)
    : std::runtime_error(("app.db: " + message).toStdString()), code_(code) {}

SqliteStatement::SqliteStatement(sqlite3* db, const QString& sql) : db_(db) {
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &stmt_, nullptr);
    // On an error SQLite leaves stmt_ null, so nothing leaks although the destructor does not run
    // for a constructor that throws.
    if (rc != SQLITE_OK) fail(db_, rc);
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(stmt_);
}

void SqliteStatement::bindAll(const std::vector<SqlValue>& values) {
    for (int i = 0; i < int(values.size()); ++i) {
        const SqlValue& value = values[size_t(i)];
        int rc = SQLITE_OK;
        if (const auto* number = std::get_if<std::int64_t>(&value)) {
            // SQLite numbers parameters from 1, so values[0] goes to parameter 1.
            rc = sqlite3_bind_int64(stmt_, i + 1, *number);
        } else if (const auto* text = std::get_if<QString>(&value)) {
            const QByteArray bytes = text->toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the text; bytes is gone at the end of this block,
            // before the statement is stepped.
            rc = sqlite3_bind_text64(stmt_, i + 1, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
        } else {
            rc = sqlite3_bind_null(stmt_, i + 1);
        }
        if (rc != SQLITE_OK) fail(db_, rc);
    }
}

bool SqliteStatement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(db_, rc);
}

int SqliteStatement::columnCount() const {
    return sqlite3_column_count(stmt_);
}

QString SqliteStatement::columnName(int index) const {
    return QString::fromUtf8(sqlite3_column_name(stmt_, index));
}

SqlValue SqliteStatement::column(int index) const {
    switch (sqlite3_column_type(stmt_, index)) {
    case SQLITE_NULL: return std::monostate{};
    case SQLITE_INTEGER: return std::int64_t(sqlite3_column_int64(stmt_, index));
    default: {
        // Reals and blobs land here too and come back as text. The text must be fetched before its
        // length, since the fetch may convert the value and change the byte count.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
        return QString::fromUtf8(text, sqlite3_column_bytes(stmt_, index));
    }
    }
}

SqliteConnection::~SqliteConnection() {
    close();
}

void SqliteConnection::open(const QString& path) {
    close();
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open may still yield a handle; its message is copied before the close frees it.
        const QString message = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        throw SqliteError(rc, message);
    }
    sqlite3_busy_timeout(db, Settings::instance().timeoutMs(QString::fromLatin1(kBusyTimeout), kDefaultBusyTimeoutMs));
    db_ = db;
}

void SqliteConnection::close() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

sqlite3* SqliteConnection::handle() const {
    if (!db_) throw SqliteError(SQLITE_MISUSE, QStringLiteral("the database is not open"));
    return db_;
}

void SqliteConnection::exec(const QString& sql) {
    SqliteStatement statement(handle(), sql);
    while (statement.step()) {
    }
}

std::int64_t SqliteConnection::queryInteger(const QString& sql) {
    SqliteStatement statement(handle(), sql);
    // No row, NULL or a value that is not an integer all answer 0.
    if (!statement.step()) return 0;
    const SqlValue value = statement.column(0);
    const auto* number = std::get_if<std::int64_t>(&value);
    return number ? *number : 0;
}

SqliteWorker::SqliteWorker() : connection_(std::make_unique<SqliteConnection>()) {}

SqliteWorker::~SqliteWorker() {
    // The job holds a raw pointer to the connection, so it must have run before the members are
    // destroyed; drain waits for that.
    queue_.post([connection = connection_.get()] { connection->close(); });
    queue_.drain();
}

} // namespace molv
