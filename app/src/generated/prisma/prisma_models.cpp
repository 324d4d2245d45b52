/*
 * Converts rows and operation results to JSON objects and most of them back. TbDevice, TbGroup and
 * User handle id by hand and leave the rest to the column lists, which omit id because the create
 * and update inputs share them. A reader fills a local record and returns it only once the columns
 * have passed, so a type error never yields a half-read row.
 */
#include "app/src/generated/prisma/prisma_models.h"

#include "app/src/generated/prisma/prisma_columns.h"

namespace molv {

using namespace prisma_json;

json TbDevice::toJson() const {
    // Placed first so that id leads the object; ordered_json keeps insertion order.
    json j{{"id", id}};
    tbDeviceColumns(*this, ColumnWriter{j});
    return j;
}

TbDevice TbDevice::fromJson(const json& j) {
    requireObject(j, "a tb_device row");
    TbDevice d;
    d.id = requireInt(j, "id");
    tbDeviceColumns(d, ColumnReader{j});
    return d;
}

json TbGroup::toJson() const {
    json j{{"id", id}};
    tbGroupColumns(*this, ColumnWriter{j});
    return j;
}

TbGroup TbGroup::fromJson(const json& j) {
    requireObject(j, "a tb_group row");
    TbGroup g;
    g.id = requireInt(j, "id");
    tbGroupColumns(g, ColumnReader{j});
    return g;
}

json User::toJson() const {
    json j{{"id", id}};
    userColumns(*this, ColumnWriter{j});
    return j;
}

User User::fromJson(const json& j) {
    requireObject(j, "a User row");
    User u;
    u.id = requireInt(j, "id");
    userColumns(u, ColumnReader{j});
    return u;
}

json Migrate::toJson() const {
    return json{{"id", id}, {"version", version}};
}

Migrate Migrate::fromJson(const json& j) {
    requireObject(j, "a Migrate row");
    // Braced initialisers run left to right, so a bad id is reported before a bad version.
    return Migrate{requireInt(j, "id"), requireInt(j, "version")};
}

json AffectedRowsOutput::toJson() const {
    json j = json::object();
    put(j, "count", count);
    return j;
}

// A missing or null count stays empty instead of becoming 0.
AffectedRowsOutput AffectedRowsOutput::fromJson(const json& j) {
    requireObject(j, "a delete result");
    return AffectedRowsOutput{optionalInt(j, "count")};
}

json Datasources::toJson() const {
    json j = json::object();
    put(j, "db", db);
    return j;
}

QString toString(const TbDevice&) {
    return QStringLiteral("TbDevice");
}
QString toString(const TbGroup&) {
    return QStringLiteral("TbGroup");
}
QString toString(const User&) {
    return QStringLiteral("User");
}
QString toString(const Migrate&) {
    return QStringLiteral("Migrate");
}

} // namespace molv
