#include "app/src/generated/prisma/prisma_models.h"

#include "app/src/generated/prisma/prisma_json.h"

namespace molv {

using namespace prisma_json;

json TbDevice::toJson() const {
    json j{{"id", id}, {"group_id", groupId}, {"name", text(name)}};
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

TbDevice TbDevice::fromJson(const json& j) {
    requireObject(j, "a tb_device row");
    TbDevice d;
    d.id = requireInt(j, "id");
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

json TbGroup::toJson() const {
    json j{{"id", id}, {"name", text(name)}, {"type", type}};
    put(j, "ip_start", ipStart);
    put(j, "ip_end", ipEnd);
    return j;
}

TbGroup TbGroup::fromJson(const json& j) {
    requireObject(j, "a tb_group row");
    TbGroup g;
    g.id = requireInt(j, "id");
    g.name = requireString(j, "name");
    g.type = requireInt(j, "type");
    g.ipStart = optionalString(j, "ip_start");
    g.ipEnd = optionalString(j, "ip_end");
    return g;
}

json User::toJson() const {
    return json{{"id", id},
                {"userName", text(userName)},
                {"password", text(password)},
                {"model", text(model)},
                {"type", type},
                {"add_del_flag", addDelFlag},
                {"edit_flag", editFlag},
                {"group_ids", text(groupIds)}};
}

User User::fromJson(const json& j) {
    requireObject(j, "a User row");
    User u;
    u.id = requireInt(j, "id");
    u.userName = requireString(j, "userName");
    u.password = requireString(j, "password");
    u.model = requireString(j, "model");
    u.type = requireInt(j, "type");
    u.addDelFlag = requireInt(j, "add_del_flag");
    u.editFlag = requireInt(j, "edit_flag");
    u.groupIds = requireString(j, "group_ids");
    return u;
}

json Migrate::toJson() const { return json{{"id", id}, {"version", version}}; }

Migrate Migrate::fromJson(const json& j) {
    requireObject(j, "a Migrate row");
    return Migrate{requireInt(j, "id"), requireInt(j, "version")};
}

json AffectedRowsOutput::toJson() const {
    json j = json::object();
    put(j, "count", count);
    return j;
}

AffectedRowsOutput AffectedRowsOutput::fromJson(const json& j) {
    requireObject(j, "a delete result");
    return AffectedRowsOutput{optionalInt(j, "count")};
}

json Datasources::toJson() const {
    json j = json::object();
    put(j, "db", db);
    return j;
}

QString toString(const TbDevice&) { return QStringLiteral("TbDevice"); }
QString toString(const TbGroup&) { return QStringLiteral("TbGroup"); }
QString toString(const User&) { return QStringLiteral("User"); }
QString toString(const Migrate&) { return QStringLiteral("Migrate"); }

} // namespace molv
