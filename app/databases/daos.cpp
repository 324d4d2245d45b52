/*
 * Builds an insert statement from table and column names and runs it on the worker with the values
 * bound by position.
 */
#include "app/databases/daos.h"

namespace molv {

namespace {
QString quoted(const QString& name) {
    return QLatin1Char('`') + name + QLatin1Char('`');
}
} // namespace

QCoro::Task<void> insertRow(SqliteWorker& worker, QString conflict, QString table, QStringList columns,
                            std::vector<SqlValue> values) {
    QStringList names, marks;
    // Each column gets one mark, so values must match columns in number and order: the five
    // columns of tb_menu give five marks.
    for (const QString& column : columns) {
        names << quoted(column);
        marks << QStringLiteral("?");
    }
    const QString sql =
        QStringLiteral("INSERT OR %1 INTO %2 (%3) VALUES (%4)")
            .arg(conflict, quoted(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    return worker.run<void>([sql, values = std::move(values)](SqliteConnection& connection) {
        SqliteStatement statement(connection.handle(), sql);
        statement.bindAll(values);
        statement.step();
    });
}

} // namespace molv
