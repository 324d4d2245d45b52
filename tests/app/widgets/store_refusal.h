// A store that refuses: its writes of one kind on a table refused, or a table that stands under
// another name so that every read of it fails, on SQLite and on MariaDB.
#pragma once
#include "app/src/generated/prisma/app_prisma_client.h"
#include "tests/support/test_env.h"

#include <QString>

namespace molv::test::store_refusal {

inline QString triggerName(const QString& table, const QString& operation) {
    return QStringLiteral("refuse_") + table.toLower() + u'_' + operation.toLower();
}

// The store refuses `operation` (INSERT, UPDATE or DELETE) on `table`, as a store that other
// workstations share may: a trigger on MariaDB; on SQLite, whose engine takes no trigger body (one
// statement per raw call), a connection that writes nothing at all. allow() takes it away.
inline void refuse(AppPrismaClient& client, bool mariaDb, const QString& table, const QString& operation) {
    await(client.executeRaw(mariaDb ? QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON `%3` FOR EACH ROW SIGNAL "
                                                     "SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'")
                                          .arg(triggerName(table, operation), operation, table)
                                    : QStringLiteral("PRAGMA query_only = ON")));
}
inline void allow(AppPrismaClient& client, bool mariaDb, const QString& table, const QString& operation) {
    await(client.executeRaw(mariaDb ? QStringLiteral("DROP TRIGGER IF EXISTS ") + triggerName(table, operation)
                                    : QStringLiteral("PRAGMA query_only = OFF")));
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
