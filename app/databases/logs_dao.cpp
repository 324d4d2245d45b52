/*
 * Moves log rows between LogsEntity and the log table through the worker. insertItem leaves
 * building the statement to insertRow, while findAll does its whole read in one worker job and
 * hands back a finished list.
 */
#include "app/databases/logs_dao.h"

#include "app/databases/daos.h"

namespace molv {

// Task-returning routines take their arguments by value (see docs/CONVENTIONS.md).
QCoro::Task<void> LogsDao::insertItem(LogsEntity entity) { // NOLINT(performance-unnecessary-value-param)
    return insertRow(worker_, QStringLiteral("REPLACE"), QString::fromLatin1(LogsEntity::table()),
                     LogsEntity::columns(), entity.values());
}

QCoro::Task<QList<LogsEntity>> LogsDao::findAll() {
    return worker_.run<QList<LogsEntity>>([](SqliteConnection& connection) {
        SqliteStatement statement(connection.handle(), QStringLiteral("SELECT * FROM tb_logs ORDER BY id"));
        // fromColumns gets names and values in matching order; the names hold for the whole
        // result, so they are read once, before the first step.
        QStringList names;
        for (int i = 0; i < statement.columnCount(); ++i) names << statement.columnName(i);
        QList<LogsEntity> rows;
        while (statement.step()) {
            std::vector<SqlValue> values;
            values.reserve(names.size());
            for (int i = 0; i < names.size(); ++i) values.push_back(statement.column(i));
            rows.append(LogsEntity::fromColumns(names, values));
        }
        return rows;
    });
}

} // namespace molv
