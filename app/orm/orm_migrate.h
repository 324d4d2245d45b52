// The store's own schema migration: a one-row table "Migrate" holds the schema version; a new store
// gets the version-1 tables, the default group and the administrator, a current one is left alone.
#pragma once
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <memory>

namespace molv {

class AppPrismaClient;

namespace orm_migrate {

// Every statement of a script, in order: from its first character that is neither a line feed nor a
// blank to the nearest ";" after at least one more character, with one line feed that follows it.
// Comment lines before a statement stay part of it; text after the last ";" is dropped.
QStringList splitSQL(const QString& script);

// The texts of one dialect.
struct Dialect {
    QString versionTable;
    QString versionOneScript;
};

// Runs the migration on `client` with the texts of its dialect; the first failing statement or
// operation ends it with its error.
QCoro::Task<void> migrate(std::shared_ptr<AppPrismaClient> client, Dialect dialect);

// The version step in its two halves, with the seeds between them: every statement of `script` in
// order, each after the previous one has finished; then `version` recorded in the row `rowId`.
QCoro::Task<void> runScript(std::shared_ptr<AppPrismaClient> client, QString script);
QCoro::Task<void> recordVersion(std::shared_ptr<AppPrismaClient> client, int version, std::int64_t rowId);

} // namespace orm_migrate

namespace orm_migrate_sqlite {
QCoro::Task<void> ormDatabaseMigrateSqlite(std::shared_ptr<AppPrismaClient> client);
} // namespace orm_migrate_sqlite

namespace orm_migrate_mysql {
QCoro::Task<void> ormDatabaseMigrateMysql(std::shared_ptr<AppPrismaClient> client);
} // namespace orm_migrate_mysql

} // namespace molv
