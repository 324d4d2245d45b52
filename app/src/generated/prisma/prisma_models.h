// The rows of the store as records, one per table, with their JSON maps keyed by column name. A
// record's text form names its kind only: a User holds a password.
#pragma once
#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

namespace molv {

// An optional member is a column that may be null. An empty one is left out of the JSON and reads
// back as empty.
struct TbDevice {
    std::int64_t id = 0;
    std::int64_t groupId = 0;
    QString name;
    std::optional<std::int64_t> status;
    QString model;
    std::int64_t interface = 0;
    std::optional<QString> sn;
    std::optional<QString> version;
    std::optional<QString> serialNumber;
    std::optional<std::int64_t> baudRate;
    std::optional<QString> parityCheck;
    std::optional<QString> stopBit;
    std::optional<QString> ip;
    std::optional<QString> port;
    std::optional<QString> lpt;

    nlohmann::ordered_json toJson() const;
    static TbDevice fromJson(const nlohmann::ordered_json& json);
    // Includes the id, so two devices with the same settings but different ids are unequal.
    bool operator==(const TbDevice&) const = default;
};

// Reading needs id, name and type; ipStart and ipEnd may be absent.
struct TbGroup {
    std::int64_t id = 0;
    QString name;
    std::int64_t type = 0;
    std::optional<QString> ipStart;
    std::optional<QString> ipEnd;

    nlohmann::ordered_json toJson() const;
    static TbGroup fromJson(const nlohmann::ordered_json& json);
    bool operator==(const TbGroup&) const = default;
};

// Has no optional member, so fromJson needs every column, id included, and throws on a null.
struct User {
    std::int64_t id = 0;
    QString userName;
    QString password;
    QString model;
    std::int64_t type = 0;
    std::int64_t addDelFlag = 0;
    std::int64_t editFlag = 0;
    QString groupIds;

    nlohmann::ordered_json toJson() const;
    static User fromJson(const nlohmann::ordered_json& json);
    bool operator==(const User&) const = default;
};

// fromJson fills this struct by position. Both members have the same type, so swapping them would
// exchange the values without a compile error.
struct Migrate {
    std::int64_t id = 0;
    std::int64_t version = 0;

    nlohmann::ordered_json toJson() const;
    static Migrate fromJson(const nlohmann::ordered_json& json);
    bool operator==(const Migrate&) const = default;
};

// An empty count means none was given and writes {}; a count of 0 writes {"count":0}.
struct AffectedRowsOutput {
    std::optional<std::int64_t> count;

    nlohmann::ordered_json toJson() const;
    static AffectedRowsOutput fromJson(const nlohmann::ordered_json& json);
    bool operator==(const AffectedRowsOutput&) const = default;
};

// Written only, and {} when db is empty.
struct Datasources {
    std::optional<QString> db;

    nlohmann::ordered_json toJson() const;
    bool operator==(const Datasources&) const = default;
};

// Text forms: the kind alone, never a field value.
QString toString(const TbDevice&);
QString toString(const TbGroup&);
QString toString(const User&);
QString toString(const Migrate&);

} // namespace molv
