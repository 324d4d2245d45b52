/*
 * Maps the scalar field enums to column names and to printable names. Each enum has one constant
 * table, and an enumerator's numeric value is the index into it. The entries must therefore stand
 * in the order of the enumerators, or a field would silently resolve to another column. The same
 * tables also supply the full column lists, in table order.
 */
#include "app/src/generated/prisma/scalar_field_enums.h"

#include <array>

namespace molv {

namespace {

// The name is used for the printable form, the column for the store's key; they differ where the
// column has underscores.
struct Entry {
    const char* name;
    const char* column;
};

constexpr std::array<Entry, 2> kMigrate{{{"id", "id"}, {"version", "version"}}};
// Index 5 gives the column add_del_flag and the text UserScalarFieldEnum.addDelFlag. The array
// size must follow the number of entries: too many fail to compile, too few leave null pointers at
// the end.
constexpr std::array<Entry, 8> kUser{{{"id", "id"},
                                      {"userName", "userName"},
                                      {"password", "password"},
                                      {"model", "model"},
                                      {"type", "type"},
                                      {"addDelFlag", "add_del_flag"},
                                      {"editFlag", "edit_flag"},
                                      {"groupIds", "group_ids"}}};
// Holds id followed by the columns of the device list used for JSON, in the same order. A column
// added to one belongs in the other as well.
constexpr std::array<Entry, 15> kTbDevice{{{"id", "id"},
                                           {"groupId", "group_id"},
                                           {"name", "name"},
                                           {"status", "status"},
                                           {"model", "model"},
                                           {"interface", "interface"},
                                           {"sn", "sn"},
                                           {"version", "version"},
                                           {"serialNumber", "serial_number"},
                                           {"baudRate", "baud_rate"},
                                           {"parityCheck", "parity_check"},
                                           {"stopBit", "stop_bit"},
                                           {"ip", "ip"},
                                           {"port", "port"},
                                           {"lpt", "lpt"}}};
constexpr std::array<Entry, 5> kTbGroup{
    {{"id", "id"}, {"name", "name"}, {"type", "type"}, {"ipStart", "ip_start"}, {"ipEnd", "ip_end"}}};

template <std::size_t N>
QStringList columns(const std::array<Entry, N>& entries) {
    QStringList out;
    for (const Entry& e : entries) out << QLatin1String(e.column);
    return out;
}

QString text(const char* enumName, const Entry& e) {
    return QLatin1String(enumName) + u'.' + QLatin1String(e.name);
}

} // namespace

// The index is not range-checked here or in the lookups below, so v must be a declared enumerator.
QString columnName(MigrateScalarFieldEnum v) {
    return QLatin1String(kMigrate[size_t(v)].column);
}
QString columnName(UserScalarFieldEnum v) {
    return QLatin1String(kUser[size_t(v)].column);
}
QString columnName(TbDeviceScalarFieldEnum v) {
    return QLatin1String(kTbDevice[size_t(v)].column);
}
QString columnName(TbGroupScalarFieldEnum v) {
    return QLatin1String(kTbGroup[size_t(v)].column);
}

QString toString(MigrateScalarFieldEnum v) {
    return text("MigrateScalarFieldEnum", kMigrate[size_t(v)]);
}
QString toString(UserScalarFieldEnum v) {
    return text("UserScalarFieldEnum", kUser[size_t(v)]);
}
QString toString(TbDeviceScalarFieldEnum v) {
    return text("TbDeviceScalarFieldEnum", kTbDevice[size_t(v)]);
}
QString toString(TbGroupScalarFieldEnum v) {
    return text("TbGroupScalarFieldEnum", kTbGroup[size_t(v)]);
}

QStringList migrateColumns() {
    return columns(kMigrate);
}
QStringList userColumns() {
    return columns(kUser);
}
// Returns names, id included; the template of the same name in prisma_json visits members and
// leaves id out.
QStringList tbDeviceColumns() {
    return columns(kTbDevice);
}
QStringList tbGroupColumns() {
    return columns(kTbGroup);
}

} // namespace molv
