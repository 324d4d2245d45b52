/*
 * Turns each table operation into one query text, sends it over the route's link and checks the
 * shape of the value that comes back. The operations share run, which builds the text and picks
 * the field out of the reply; they differ in what they do when that value is not the expected
 * array or object. The JSON they return becomes typed records in the templates of the header.
 * MigrateHandle uses the same operations with a route that has no transaction id.
 */
#include "app/src/generated/prisma/model_handles.h"

#include "app/orm/engine_link.h"
#include "app/orm/prisma_error.h"
#include "app/src/generated/prisma/query_text.h"
#include "app/src/generated/prisma/scalar_field_enums.h"

namespace molv::prisma_handle {

using json = nlohmann::ordered_json;
using query_text::Kind;

namespace {

QString fieldName(const char* verb, const Table& table) {
    // For example, "findMany" and "tb_device" give "findManytb_device"; run uses the result both
    // to ask and to find the value in the reply.
    return QLatin1String(verb) + QLatin1String(table.name);
}

// Sends the operation and returns the value of its field; a reply without data is an error here.
QCoro::Task<json> run(Route route, Kind kind, QString field, query_text::Arguments args, QStringList selection) {
    const QString text = query_text::operation(kind, field, args, selection);
    json data = co_await EngineLink::send(route.link, text, kind == Kind::Mutation, route.transaction);
    if (!data.is_object()) throw PrismaError(QStringLiteral("Unknown error"));
    auto it = data.find(field.toStdString());
    // A missing field counts as JSON null, so each caller decides whether that means no row or an
    // error.
    co_return it == data.end() ? json() : std::move(*it);
}

} // namespace

// The parameters are values because ModelHandle::findMany is not a coroutine and passes a
// temporary filter; a reference would dangle once the send suspends.
QCoro::Task<json> findMany(Route route, Table table, json where) {
    query_text::Arguments args{{QStringLiteral("where"), where}};
    json value = co_await run(route, Kind::Query, fieldName("findMany", table), args, table.columns());
    if (!value.is_array()) throw PrismaError(QStringLiteral("Unable to parse response"));
    co_return value;
}

QCoro::Task<std::optional<json>> findFirst(Route route, Table table, json where) {
    query_text::Arguments args{{QStringLiteral("where"), where}};
    json value = co_await run(route, Kind::Query, fieldName("findFirst", table), args, table.columns());
    // A value that is not an object means that no row was found, which is a normal result here.
    if (!value.is_object()) co_return std::nullopt;
    co_return value;
}

QCoro::Task<json> create(Route route, Table table, json data) {
    query_text::Arguments args;
    // MigrateHandle::create passes null; the argument is then left out and the row takes the
    // schema's defaults, version 0 among them.
    if (!data.is_null()) args.emplace_back(QStringLiteral("data"), data);
    json value = co_await run(route, Kind::Mutation, fieldName("createOne", table), args, table.columns());
    // A created row must come back, so unlike in findFirst and update its absence is an error.
    if (!value.is_object())
        throw PrismaError(
            QStringLiteral("Not found OutputTypeRefType.string(value: %1)").arg(QLatin1String(table.name)));
    co_return value;
}

QCoro::Task<std::optional<json>> update(Route route, Table table, json data, json where) {
    query_text::Arguments args{{QStringLiteral("data"), data}, {QStringLiteral("where"), where}};
    json value = co_await run(route, Kind::Mutation, fieldName("updateOne", table), args, table.columns());
    if (!value.is_object()) co_return std::nullopt;
    co_return value;
}

QCoro::Task<AffectedRowsOutput> deleteMany(Route route, Table table, json where) {
    query_text::Arguments args{{QStringLiteral("where"), where}};
    // The result is a number of rows and not a record, so count is selected in place of the
    // table's columns.
    QStringList selection{QStringLiteral("count")};
    json value = co_await run(route, Kind::Mutation, fieldName("deleteMany", table), args, selection);
    if (!value.is_object()) throw PrismaError(QStringLiteral("Unable to parse response"));
    co_return AffectedRowsOutput::fromJson(value);
}

} // namespace molv::prisma_handle

namespace molv {

namespace {
using json = nlohmann::ordered_json;
constexpr prisma_handle::Table kMigrateTable{"Migrate", &migrateColumns};
} // namespace

MigrateHandle::MigrateHandle(std::shared_ptr<EngineLink> link) : link_(std::move(link)) {}

MigrateFluent MigrateHandle::findFirst() const {
    return prisma_handle::recordOf<Migrate>(
        prisma_handle::findFirst(prisma_handle::Route{link_, {}}, kMigrateTable, json()));
}

MigrateFluent MigrateHandle::create() const {
    return prisma_handle::createdOf<Migrate>(
        prisma_handle::create(prisma_handle::Route{link_, {}}, kMigrateTable, json()));
}

MigrateFluent MigrateHandle::update(MigrateUpdateInput data, MigrateWhereUniqueInput where) const {
    return prisma_handle::recordOf<Migrate>(
        prisma_handle::update(prisma_handle::Route{link_, {}}, kMigrateTable, data.toJson(), where.toJson()));
}

} // namespace molv
