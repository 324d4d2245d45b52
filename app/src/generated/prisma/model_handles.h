// The model handles of the store client: the operations of each table, each one query text sent over
// the client's engine link and its reply turned back into records.
#pragma once
#include "app/orm/off_thread.h"
#include "app/src/generated/prisma/prisma_fluent.h"
#include "app/src/generated/prisma/prisma_inputs.h"
#include "app/src/generated/prisma/prisma_models.h"

#include <QByteArray>
#include <QCoroTask>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace molv {

class EngineLink;

namespace prisma_handle {

// The table as the schema names it, the engine's field names are built from it.
struct Table {
    const char* name;
    QStringList (*columns)();
};

// Where operations go: the client's engine link and, for the steps of a store transaction, its id.
struct Route {
    std::shared_ptr<EngineLink> link;
    QByteArray transaction;
};

QCoro::Task<nlohmann::ordered_json> findMany(Route route, Table table, nlohmann::ordered_json where);
QCoro::Task<std::optional<nlohmann::ordered_json>> findFirst(Route route, Table table, nlohmann::ordered_json where);
QCoro::Task<nlohmann::ordered_json> create(Route route, Table table, nlohmann::ordered_json data);
QCoro::Task<std::optional<nlohmann::ordered_json>> update(Route route, Table table, nlohmann::ordered_json data,
                                                          nlohmann::ordered_json where);
QCoro::Task<AffectedRowsOutput> deleteMany(Route route, Table table, nlohmann::ordered_json where);

template <typename Record>
std::vector<Record> recordsFrom(const nlohmann::ordered_json& list) {
    std::vector<Record> out;
    out.reserve(list.size());
    for (const auto& row : list) out.push_back(Record::fromJson(row));
    return out;
}

// A long list is turned into records, and freed, on the decode worker.
template <typename Record>
QCoro::Task<std::vector<Record>> recordsOf(QCoro::Task<nlohmann::ordered_json> rows) {
    nlohmann::ordered_json list = co_await std::move(rows);
    if (list.size() < off_thread::kInlineRows) co_return recordsFrom<Record>(list);
    // Named, not a temporary of the co_await: g++ 12 destroys those twice.
    QCoro::Task<std::vector<Record>> converting = off_thread::run([list = std::move(list)]() mutable {
        const nlohmann::ordered_json owned = std::move(list);
        return recordsFrom<Record>(owned);
    });
    co_return co_await std::move(converting);
}

template <typename Record>
QCoro::Task<std::optional<Record>> recordOf(QCoro::Task<std::optional<nlohmann::ordered_json>> row) {
    std::optional<nlohmann::ordered_json> value = co_await std::move(row);
    if (!value) co_return std::nullopt;
    co_return Record::fromJson(*value);
}

template <typename Record>
QCoro::Task<std::optional<Record>> createdOf(QCoro::Task<nlohmann::ordered_json> row) {
    nlohmann::ordered_json value = co_await std::move(row);
    co_return Record::fromJson(value);
}

template <typename Where>
nlohmann::ordered_json whereJson(const std::optional<Where>& where) {
    return where ? where->toJson() : nlohmann::ordered_json();
}

// The handle of a table with the five operations.
template <typename Record, typename CreateInput, typename UpdateInput, typename WhereInput, typename WhereUniqueInput>
class ModelHandle {
public:
    ModelHandle(std::shared_ptr<EngineLink> link, Table table) : route_{std::move(link), {}}, table_(table) {}
    ModelHandle(Route route, Table table) : route_(std::move(route)), table_(table) {}

    QCoro::Task<std::vector<Record>> findMany(std::optional<WhereInput> where = std::nullopt) const {
        return recordsOf<Record>(prisma_handle::findMany(route_, table_, whereJson(where)));
    }
    PrismaFluent<Record> findFirst(std::optional<WhereInput> where = std::nullopt) const {
        return recordOf<Record>(prisma_handle::findFirst(route_, table_, whereJson(where)));
    }
    PrismaFluent<Record> create(CreateInput data) const {
        return createdOf<Record>(prisma_handle::create(route_, table_, data.toJson()));
    }
    PrismaFluent<Record> update(UpdateInput data, WhereUniqueInput where) const {
        return recordOf<Record>(prisma_handle::update(route_, table_, data.toJson(), where.toJson()));
    }
    QCoro::Task<AffectedRowsOutput> deleteMany(WhereInput where) const {
        return prisma_handle::deleteMany(route_, table_, where.toJson());
    }

private:
    Route route_;
    Table table_;
};

} // namespace prisma_handle

using TbDeviceHandle = prisma_handle::ModelHandle<TbDevice, TbDeviceCreateInput, TbDeviceUpdateInput,
                                                  TbDeviceWhereInput, TbDeviceWhereUniqueInput>;
using TbGroupHandle = prisma_handle::ModelHandle<TbGroup, TbGroupCreateInput, TbGroupUpdateInput, TbGroupWhereInput,
                                                 TbGroupWhereUniqueInput>;
using UserHandle =
    prisma_handle::ModelHandle<User, UserCreateInput, UserUpdateInput, UserWhereInput, UserWhereUniqueInput>;

// The schema version table: read the row, make it with its defaults, set its version.
class MigrateHandle {
public:
    explicit MigrateHandle(std::shared_ptr<EngineLink> link);
    MigrateFluent findFirst() const;
    MigrateFluent create() const;
    MigrateFluent update(MigrateUpdateInput data, MigrateWhereUniqueInput where) const;

private:
    std::shared_ptr<EngineLink> link_;
};

} // namespace molv
