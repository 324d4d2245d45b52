// A store that refuses: a trigger that refuses every write of one kind on a table, or a table
// that stands under another name so that every read of it fails, on SQLite and on MariaDB.
#pragma once
#include "app/src/generated/prisma/app_prisma_client.h"
#include "tests/support/test_env.h"

#include <QString>

namespace molv::test::store_refusal {

inline QString triggerName(const QString& table, const QString& operation) {
    return QStringLiteral("refuse_") + table.toLower() + u'_' + operation.toLower();
}

// The store refuses every `operation` (INSERT, UPDATE or DELETE) on `table`, as a store that other
// workstations share may; allow() takes the refusal away.
inline void refuse(AppPrismaClient& client, bool mariaDb, const QString& table, const QString& operation) {
    const QString name = triggerName(table, operation);
    await(client.executeRaw(
        mariaDb ? QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON `%3` FOR EACH ROW SIGNAL SQLSTATE '45000' "
                                 "SET MESSAGE_TEXT = 'refused'")
                      .arg(name, operation, table)
                : QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON \"%3\" BEGIN SELECT RAISE(ABORT, 'refused'); END")
                      .arg(name, operation, table)));
}
inline void allow(AppPrismaClient& client, const QString& table, const QString& operation) {
    await(client.executeRaw(QStringLiteral("DROP TRIGGER IF EXISTS ") + triggerName(table, operation)));
}

// Every read of `table` fails while it stands under another name; show() puts it back.
inline void rename(AppPrismaClient& client, bool mariaDb, const QString& from, const QString& to) {
    const QString quote = mariaDb ? QStringLiteral("`") : QStringLiteral("\"");
    await(client.executeRaw(QStringLiteral("ALTER TABLE ") + quote + from + quote + QStringLiteral(" RENAME TO ") +
                            quote + to + quote));
}
inline void hide(AppPrismaClient& client, bool mariaDb, const QString& table) {
    rename(client, mariaDb, table, table + QStringLiteral("_hidden"));
}
inline void show(AppPrismaClient& client, bool mariaDb, const QString& table) {
    rename(client, mariaDb, table + QStringLiteral("_hidden"), table);
}

} // namespace molv::test::store_refusal
