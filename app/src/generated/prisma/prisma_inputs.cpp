#include "app/src/generated/prisma/prisma_inputs.h"

#include "app/src/generated/prisma/prisma_json.h"

namespace molv {

using namespace prisma_json;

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

template struct IntUpdateOperations<false>;
template struct IntUpdateOperations<true>;
template struct StringUpdateOperations<false>;
template struct StringUpdateOperations<true>;

json IntFilter::toJson() const { return json{{"in", in}}; }

template <bool N>
json StringEqualsFilter<N>::toJson() const {
    json j = json::object();
    put(j, "equals", equals);
    return j;
}
template struct StringEqualsFilter<false>;
template struct StringEqualsFilter<true>;

namespace {

template <typename Op>
void putOp(json& j, const char* key, const std::optional<Op>& op) {
    if (op) j[key] = op->toJson();
}

template <typename Op>
std::optional<Op> readOp(const json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return std::nullopt;
    return Op::fromJson(*it);
}

template <typename Filter>
void putFilter(json& j, const char* key, const std::optional<Filter>& f) {
    if (f) j[key] = f->toJson();
}

} // namespace

json TbDeviceCreateInput::toJson() const {
    json j{{"group_id", groupId}, {"name", text(name)}};
    put(j, "status", status);
    j["model"] = text(model);
    j["interface"] = interface;
    put(j, "sn", sn);
    put(j, "version", version);
    put(j, "serial_number", serialNumber);
    put(j, "baud_rate", baudRate);
    put(j, "parity_check", parityCheck);
    put(j, "stop_bit", stopBit);
    put(j, "ip", ip);
    put(j, "port", port);
    put(j, "lpt", lpt);
    return j;
}

TbDeviceCreateInput TbDeviceCreateInput::fromJson(const json& j) {
    requireObject(j, "a tb_device create input");
    TbDeviceCreateInput d;
    d.groupId = requireInt(j, "group_id");
    d.name = requireString(j, "name");
    d.status = optionalInt(j, "status");
    d.model = requireString(j, "model");
    d.interface = requireInt(j, "interface");
    d.sn = optionalString(j, "sn");
    d.version = optionalString(j, "version");
    d.serialNumber = optionalString(j, "serial_number");
    d.baudRate = optionalInt(j, "baud_rate");
    d.parityCheck = optionalString(j, "parity_check");
    d.stopBit = optionalString(j, "stop_bit");
    d.ip = optionalString(j, "ip");
    d.port = optionalString(j, "port");
    d.lpt = optionalString(j, "lpt");
    return d;
}

json TbGroupCreateInput::toJson() const {
    json j{{"name", text(name)}, {"type", type}};
    put(j, "ip_start", ipStart);
    put(j, "ip_end", ipEnd);
    return j;
}

TbGroupCreateInput TbGroupCreateInput::fromJson(const json& j) {
    requireObject(j, "a tb_group create input");
    return TbGroupCreateInput{requireString(j, "name"), requireInt(j, "type"), optionalString(j, "ip_start"),
                              optionalString(j, "ip_end")};
}

json UserCreateInput::toJson() const {
    return json{{"userName", text(userName)}, {"password", text(password)}, {"model", text(model)}, {"type", type},
                {"add_del_flag", addDelFlag}, {"edit_flag", editFlag}, {"group_ids", text(groupIds)}};
}

UserCreateInput UserCreateInput::fromJson(const json& j) {
    requireObject(j, "a User create input");
    return UserCreateInput{requireString(j, "userName"), requireString(j, "password"), requireString(j, "model"),
                           requireInt(j, "type"), requireInt(j, "add_del_flag"), requireInt(j, "edit_flag"),
                           requireString(j, "group_ids")};
}

json TbDeviceUpdateInput::toJson() const {
    json j = json::object();
    putOp(j, "group_id", groupId);
    putOp(j, "name", name);
    putOp(j, "status", status);
    putOp(j, "model", model);
    putOp(j, "interface", interface);
    putOp(j, "sn", sn);
    putOp(j, "version", version);
    putOp(j, "serial_number", serialNumber);
    putOp(j, "baud_rate", baudRate);
    putOp(j, "parity_check", parityCheck);
    putOp(j, "stop_bit", stopBit);
    putOp(j, "ip", ip);
    putOp(j, "port", port);
    putOp(j, "lpt", lpt);
    return j;
}

TbDeviceUpdateInput TbDeviceUpdateInput::fromJson(const json& j) {
    requireObject(j, "a tb_device update input");
    TbDeviceUpdateInput u;
    u.groupId = readOp<IntFieldUpdateOperationsInput>(j, "group_id");
    u.name = readOp<StringFieldUpdateOperationsInput>(j, "name");
    u.status = readOp<NullableIntFieldUpdateOperationsInput>(j, "status");
    u.model = readOp<StringFieldUpdateOperationsInput>(j, "model");
    u.interface = readOp<IntFieldUpdateOperationsInput>(j, "interface");
    u.sn = readOp<NullableStringFieldUpdateOperationsInput>(j, "sn");
    u.version = readOp<NullableStringFieldUpdateOperationsInput>(j, "version");
    u.serialNumber = readOp<NullableStringFieldUpdateOperationsInput>(j, "serial_number");
    u.baudRate = readOp<NullableIntFieldUpdateOperationsInput>(j, "baud_rate");
    u.parityCheck = readOp<NullableStringFieldUpdateOperationsInput>(j, "parity_check");
    u.stopBit = readOp<NullableStringFieldUpdateOperationsInput>(j, "stop_bit");
    u.ip = readOp<NullableStringFieldUpdateOperationsInput>(j, "ip");
    u.port = readOp<NullableStringFieldUpdateOperationsInput>(j, "port");
    u.lpt = readOp<NullableStringFieldUpdateOperationsInput>(j, "lpt");
    return u;
}

json TbGroupUpdateInput::toJson() const {
    json j = json::object();
    putOp(j, "name", name);
    putOp(j, "type", type);
    putOp(j, "ip_start", ipStart);
    putOp(j, "ip_end", ipEnd);
    return j;
}

TbGroupUpdateInput TbGroupUpdateInput::fromJson(const json& j) {
    requireObject(j, "a tb_group update input");
    return TbGroupUpdateInput{readOp<StringFieldUpdateOperationsInput>(j, "name"),
                              readOp<IntFieldUpdateOperationsInput>(j, "type"),
                              readOp<NullableStringFieldUpdateOperationsInput>(j, "ip_start"),
                              readOp<NullableStringFieldUpdateOperationsInput>(j, "ip_end")};
}

json UserUpdateInput::toJson() const {
    json j = json::object();
    putOp(j, "userName", userName);
    putOp(j, "password", password);
    putOp(j, "model", model);
    putOp(j, "type", type);
    putOp(j, "add_del_flag", addDelFlag);
    putOp(j, "edit_flag", editFlag);
    putOp(j, "group_ids", groupIds);
    return j;
}

UserUpdateInput UserUpdateInput::fromJson(const json& j) {
    requireObject(j, "a User update input");
    return UserUpdateInput{readOp<StringFieldUpdateOperationsInput>(j, "userName"),
                           readOp<StringFieldUpdateOperationsInput>(j, "password"),
                           readOp<StringFieldUpdateOperationsInput>(j, "model"),
                           readOp<IntFieldUpdateOperationsInput>(j, "type"),
                           readOp<IntFieldUpdateOperationsInput>(j, "add_del_flag"),
                           readOp<IntFieldUpdateOperationsInput>(j, "edit_flag"),
                           readOp<StringFieldUpdateOperationsInput>(j, "group_ids")};
}

json MigrateUpdateInput::toJson() const { return json{{"version", version.toJson()}}; }

MigrateUpdateInput MigrateUpdateInput::fromJson(const json& j) {
    requireObject(j, "a Migrate update input");
    auto op = readOp<IntFieldUpdateOperationsInput>(j, "version");
    return MigrateUpdateInput{op.value_or(IntFieldUpdateOperationsInput{})};
}

json TbDeviceWhereInput::toJson() const {
    json j = json::object();
    putFilter(j, "id", id);
    putFilter(j, "group_id", groupId);
    putFilter(j, "model", model);
    putFilter(j, "ip", ip);
    putFilter(j, "port", port);
    return j;
}

json TbGroupWhereInput::toJson() const {
    json j = json::object();
    putFilter(j, "id", id);
    putFilter(j, "name", name);
    return j;
}

json UserWhereInput::toJson() const {
    json j = json::object();
    putFilter(j, "id", id);
    putFilter(j, "userName", userName);
    putFilter(j, "password", password);
    return j;
}

json TbDeviceWhereUniqueInput::toJson() const { return json{{"id", id}}; }
json MigrateWhereUniqueInput::toJson() const { return json{{"id", id}}; }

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

json wrapAsSet(const json& recordJson) {
    json j = json::object();
    for (const auto& [key, value] : recordJson.items())
        if (!value.is_null()) j[key] = json{{"set", value}};
    return j;
}

} // namespace molv
