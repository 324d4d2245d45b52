// The columns of each table, listed once: a row, its create input and its update input name their
// fields alike, so one list of (JSON key, member) pairs serves every toJson and fromJson of a table.
#pragma once
#include "app/src/generated/prisma/prisma_json.h"

namespace molv::prisma_json {

template <typename Row, typename Visit>
void tbDeviceColumns(Row& r, Visit&& v) {
    v("group_id", r.groupId);
    v("name", r.name);
    v("status", r.status);
    v("model", r.model);
    v("interface", r.interface);
    v("sn", r.sn);
    v("version", r.version);
    v("serial_number", r.serialNumber);
    v("baud_rate", r.baudRate);
    v("parity_check", r.parityCheck);
    v("stop_bit", r.stopBit);
    v("ip", r.ip);
    v("port", r.port);
    v("lpt", r.lpt);
}

template <typename Row, typename Visit>
void tbGroupColumns(Row& r, Visit&& v) {
    v("name", r.name);
    v("type", r.type);
    v("ip_start", r.ipStart);
    v("ip_end", r.ipEnd);
}

template <typename Row, typename Visit>
void userColumns(Row& r, Visit&& v) {
    v("userName", r.userName);
    v("password", r.password);
    v("model", r.model);
    v("type", r.type);
    v("add_del_flag", r.addDelFlag);
    v("edit_flag", r.editFlag);
    v("group_ids", r.groupIds);
}

// An update operation or filter read from its key: none when missing or null.
template <typename Op>
std::optional<Op> readOp(const json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return std::nullopt;
    return Op::fromJson(*it);
}

// Writes each column: required values always, optional ones and update operations when present.
struct ColumnWriter {
    json& j;
    void operator()(const char* key, const std::int64_t& v) const { j[key] = v; }
    void operator()(const char* key, const QString& v) const { j[key] = text(v); }
    void operator()(const char* key, const std::optional<std::int64_t>& v) const { put(j, key, v); }
    void operator()(const char* key, const std::optional<QString>& v) const { put(j, key, v); }
    template <typename Op>
    void operator()(const char* key, const std::optional<Op>& op) const {
        if (op) j[key] = op->toJson();
    }
};

// Reads each column strictly: a required value must be there with its type.
struct ColumnReader {
    const json& j;
    void operator()(const char* key, std::int64_t& v) const { v = requireInt(j, key); }
    void operator()(const char* key, QString& v) const { v = requireString(j, key); }
    void operator()(const char* key, std::optional<std::int64_t>& v) const { v = optionalInt(j, key); }
    void operator()(const char* key, std::optional<QString>& v) const { v = optionalString(j, key); }
    template <typename Op>
    void operator()(const char* key, std::optional<Op>& op) const {
        op = readOp<Op>(j, key);
    }
};

} // namespace molv::prisma_json
