/*
 * Maps the argument structs to JSON objects keyed by column name and reads the create and update
 * inputs back. Inputs shaped like a row pass themselves to the shared column lists together with a
 * ColumnWriter or ColumnReader, so the lists fix the key order. The member's type then picks the
 * overload: plain value, optional or operation struct. Filters and row selectors are only written
 * here, from keys spelled out by hand. Reading begins with requireObject, so a value that is not
 * an object throws before a field is looked up.
 */
#include "app/src/generated/prisma/prisma_inputs.h"

#include "app/src/generated/prisma/prisma_columns.h"

namespace molv {

using namespace prisma_json;

// An empty operation leaves no key: set = 5 alone gives {"set":5}, and nothing engaged gives {}.
template <bool N>
json IntUpdateOperations<N>::toJson() const {
    json j = json::object();
    put(j, "set", set);
    put(j, "increment", increment);
    put(j, "decrement", decrement);
    put(j, "multiply", multiply);
    put(j, "divide", divide);
    return j;
}

// Missing and null both read as empty, so {"set":null} equals {}. The values fill the struct by
// position and must keep its field order.
template <bool N>
IntUpdateOperations<N> IntUpdateOperations<N>::fromJson(const json& j) {
    requireObject(j, "an update operation");
    return IntUpdateOperations{optionalInt(j, "set"), optionalInt(j, "increment"), optionalInt(j, "decrement"),
                               optionalInt(j, "multiply"), optionalInt(j, "divide")};
}

template <bool N>
json StringUpdateOperations<N>::toJson() const {
    json j = json::object();
    put(j, "set", set);
    return j;
}

template <bool N>
StringUpdateOperations<N> StringUpdateOperations<N>::fromJson(const json& j) {
    requireObject(j, "an update operation");
    return StringUpdateOperations{optionalString(j, "set")};
}

// The member bodies are defined in this source file, so both kinds are instantiated here; without
// these lines other users of the templates would not link.
template struct IntUpdateOperations<false>;
template struct IntUpdateOperations<true>;
template struct StringUpdateOperations<false>;
template struct StringUpdateOperations<true>;

// The list is written even when empty: 3 and 7 give {"in":[3,7]}, no ids give {"in":[]}.
json IntFilter::toJson() const {
    return json{{"in", in}};
}

template <bool N>
json StringEqualsFilter<N>::toJson() const {
    json j = json::object();
    put(j, "equals", equals);
    return j;
}
template struct StringEqualsFilter<false>;
template struct StringEqualsFilter<true>;

// Required members are written even at their defaults, so a fresh input gives
// {"group_id":0,"name":"","model":"","interface":0}.
json TbDeviceCreateInput::toJson() const {
    json j = json::object();
    tbDeviceColumns(*this, ColumnWriter{j});
    return j;
}

TbDeviceCreateInput TbDeviceCreateInput::fromJson(const json& j) {
    requireObject(j, "a tb_device create input");
    TbDeviceCreateInput r;
    tbDeviceColumns(r, ColumnReader{j});
    return r;
}

json TbGroupCreateInput::toJson() const {
    json j = json::object();
    tbGroupColumns(*this, ColumnWriter{j});
    return j;
}

TbGroupCreateInput TbGroupCreateInput::fromJson(const json& j) {
    requireObject(j, "a tb_group create input");
    TbGroupCreateInput r;
    tbGroupColumns(r, ColumnReader{j});
    return r;
}

json UserCreateInput::toJson() const {
    json j = json::object();
    userColumns(*this, ColumnWriter{j});
    return j;
}

UserCreateInput UserCreateInput::fromJson(const json& j) {
    requireObject(j, "a User create input");
    UserCreateInput r;
    userColumns(r, ColumnReader{j});
    return r;
}

json TbDeviceUpdateInput::toJson() const {
    json j = json::object();
    tbDeviceColumns(*this, ColumnWriter{j});
    return j;
}

// Each column goes through its operation's own fromJson, so {"name":{"set":"A"}} is accepted while
// the bare {"name":"A"} throws.
TbDeviceUpdateInput TbDeviceUpdateInput::fromJson(const json& j) {
    requireObject(j, "a tb_device update input");
    TbDeviceUpdateInput r;
    tbDeviceColumns(r, ColumnReader{j});
    return r;
}

json TbGroupUpdateInput::toJson() const {
    json j = json::object();
    tbGroupColumns(*this, ColumnWriter{j});
    return j;
}

TbGroupUpdateInput TbGroupUpdateInput::fromJson(const json& j) {
    requireObject(j, "a tb_group update input");
    TbGroupUpdateInput r;
    tbGroupColumns(r, ColumnReader{j});
    return r;
}

json UserUpdateInput::toJson() const {
    json j = json::object();
    userColumns(*this, ColumnWriter{j});
    return j;
}

UserUpdateInput UserUpdateInput::fromJson(const json& j) {
    requireObject(j, "a User update input");
    UserUpdateInput r;
    userColumns(r, ColumnReader{j});
    return r;
}

json MigrateUpdateInput::toJson() const {
    return json{{"version", version.toJson()}};
}

// A missing or null version becomes an operation struct with nothing engaged, which toJson writes
// as {"version":{}}.
MigrateUpdateInput MigrateUpdateInput::fromJson(const json& j) {
    requireObject(j, "a Migrate update input");
    auto op = readOp<IntFieldUpdateOperationsInput>(j, "version");
    return MigrateUpdateInput{op.value_or(IntFieldUpdateOperationsInput{})};
}

// ColumnWriter's template overload needs no more than a toJson, which is why filters pass through
// it like update operations.
json TbDeviceWhereInput::toJson() const {
    json j = json::object();
    const ColumnWriter column{j};
    column("id", id);
    column("group_id", groupId);
    column("model", model);
    column("ip", ip);
    column("port", port);
    return j;
}

json TbGroupWhereInput::toJson() const {
    json j = json::object();
    const ColumnWriter column{j};
    column("id", id);
    column("name", name);
    return j;
}

json UserWhereInput::toJson() const {
    json j = json::object();
    const ColumnWriter column{j};
    column("id", id);
    column("userName", userName);
    column("password", password);
    return j;
}

json TbDeviceWhereUniqueInput::toJson() const {
    return json{{"id", id}};
}
json MigrateWhereUniqueInput::toJson() const {
    return json{{"id", id}};
}

// Unlike the device selector, an empty id leaves the key out and gives {}.
json TbGroupWhereUniqueInput::toJson() const {
    json j = json::object();
    put(j, "id", id);
    return j;
}

json UserWhereUniqueInput::toJson() const {
    json j = json::object();
    put(j, "id", id);
    return j;
}

// For example {"id":4,"name":"A","ip":null} becomes {"id":{"set":4},"name":{"set":"A"}}; the id is
// wrapped like the other values.
json wrapAsSet(const json& recordJson) {
    json j = json::object();
    for (const auto& [key, value] : recordJson.items())
        if (!value.is_null()) j[key] = json{{"set", value}};
    return j;
}

} // namespace molv
