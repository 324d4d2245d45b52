// The data-access object of the operation log's table.
#pragma once
#include "app/databases/entities.h"
#include "app/databases/sqlite_worker.h"

#include <QCoroTask>
#include <QList>

namespace molv {

class LogsDao {
public:
    explicit LogsDao(SqliteWorker& worker) : worker_(worker) {}
    // Adds the entry; one with the key of an existing row replaces it.
    QCoro::Task<void> insertItem(LogsEntity entity);
    // Every entry, in ascending key order.
    QCoro::Task<QList<LogsEntity>> findAll();

private:
    SqliteWorker& worker_;
};

} // namespace molv
