// The data-access objects of the seeded tables: one insert each, refused when the key exists.
#pragma once
#include "app/databases/entities.h"
#include "app/databases/sqlite_worker.h"

#include <QCoroTask>
#include <QStringList>

namespace molv {

// Inserts one row with bound values; `conflict` is the statement's conflict resolution (ABORT or
// REPLACE). Table and column names come from the entities, never from outside input.
QCoro::Task<void> insertRow(SqliteWorker& worker, QString conflict, QString table, QStringList columns,
                            std::vector<SqlValue> values);

template <typename Entity>
class SeedTableDao {
public:
    explicit SeedTableDao(SqliteWorker& worker) : worker_(worker) {}
    QCoro::Task<void> insertItem(Entity entity) {
        return insertRow(worker_, QStringLiteral("ABORT"), QString::fromLatin1(Entity::table()), Entity::columns(),
                         entity.values());
    }

private:
    SqliteWorker& worker_;
};

class FunDao : public SeedTableDao<FunEntity> {
    using SeedTableDao::SeedTableDao;
};
class PrinterDao : public SeedTableDao<PrinterEntity> {
    using SeedTableDao::SeedTableDao;
};
class ModelDao : public SeedTableDao<ModelEntity> {
    using SeedTableDao::SeedTableDao;
};
class MenuFunDao : public SeedTableDao<MenuFunEntity> {
    using SeedTableDao::SeedTableDao;
};
class MenuDao : public SeedTableDao<MenuEntity> {
    using SeedTableDao::SeedTableDao;
};
class PrinterMenuDao : public SeedTableDao<PrinterMenuEntity> {
    using SeedTableDao::SeedTableDao;
};

} // namespace molv
