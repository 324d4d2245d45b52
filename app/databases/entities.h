// The rows of app.db's used tables. Each entity names its table and columns (in table order) and
// gives its values in that order; the seeded ones are also read from the seed assets' row objects.
#pragma once
#include "app/databases/sqlite_worker.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace molv {

struct FunEntity {
    std::int64_t id = 0;
    QString instructionsType;
    QString funName;
    QString funCode;
    std::optional<QString> funSign;
    QString type;
    std::optional<QString> mess;
    std::optional<std::int64_t> createTime;
    std::optional<std::int64_t> updateTime;

    static const char* table() { return "tb_fun"; }
    static const QStringList& columns();
    std::vector<SqlValue> values() const;
    // Throws std::invalid_argument for a row object that breaks the value kinds of its members.
    static FunEntity fromJson(const nlohmann::ordered_json& row);
};

struct MenuEntity {
    std::int64_t id = 0;
    QString name;
    QString pid;
    std::int64_t createTime = 0;
    std::int64_t updateTime = 0;

    static const char* table() { return "tb_menu"; }
    static const QStringList& columns();
    std::vector<SqlValue> values() const;
    static MenuEntity fromJson(const nlohmann::ordered_json& row);
};

struct MenuFunEntity {
    std::int64_t id = 0;
    std::int64_t funId = 0;
    QString menuId;
    QString model;
    std::int64_t createTime = 0;
    std::int64_t updateTime = 0;

    static const char* table() { return "tb_menu_fun"; }
    static const QStringList& columns();
    std::vector<SqlValue> values() const;
    static MenuFunEntity fromJson(const nlohmann::ordered_json& row);
};

struct ModelEntity {
    QString model;
    std::int64_t id = 0;
    QString instructionsType;
    std::int64_t createTime = 0;
    std::int64_t updateTime = 0;

    static const char* table() { return "tb_model"; }
    static const QStringList& columns();
    std::vector<SqlValue> values() const;
    static ModelEntity fromJson(const nlohmann::ordered_json& row);
};

struct PrinterEntity {
    std::int64_t id = 0;
    std::int64_t groupId = 0;
    QString name;
    QString model;
    QString sn;
    QString mileage;
    QString status;
    QString mac;
    QString ip;
    QString mask;
    QString gateway;
    QString vid;
    QString pid;
    std::int64_t port = 0;
    QString remark;
    QString fw;
    std::int64_t createTime = 0;
    std::int64_t updateTime = 0;

    static const char* table() { return "tb_printer"; }
    static const QStringList& columns();
    std::vector<SqlValue> values() const;
    static PrinterEntity fromJson(const nlohmann::ordered_json& row);
};

struct PrinterMenuEntity {
    std::int64_t id = 0;
    QString model;
    QString menuId;
    QString menuName;
    std::int64_t createTime = 0;
    std::int64_t updateTime = 0;

    static const char* table() { return "tb_printer_menu"; }
    static const QStringList& columns();
    std::vector<SqlValue> values() const;
    static PrinterMenuEntity fromJson(const nlohmann::ordered_json& row);
};

// One operation-log entry.
struct LogsEntity {
    std::optional<std::int64_t> id; // absent in a new entry: the database assigns the next key
    QString user;
    QString content;
    std::optional<std::int64_t> createdAt; // milliseconds since 1970-01-01 UTC

    static const char* table() { return "tb_logs"; }
    static const QStringList& columns();
    std::vector<SqlValue> values() const;
    // From a row of "SELECT *", by column name.
    static LogsEntity fromColumns(const QStringList& names, const std::vector<SqlValue>& values);
};

} // namespace molv
