#include "app/databases/entities.h"

#include <charconv>
#include <limits>
#include <stdexcept>
#include <string>

namespace molv {

namespace {
using Json = nlohmann::ordered_json;

// Which forms of an integer member a seed row may use.
enum class IntForm { Number, DecimalText, NumberOrDecimalText };

[[noreturn]] void refuse(const char* member, const char* what) {
    throw std::invalid_argument(std::string("seed row: \"") + member + "\" " + what);
}

const Json& member(const Json& row, const char* name) {
    static const Json missing;
    const auto it = row.find(name);
    return it == row.end() ? missing : *it;
}

void requireObject(const Json& row) {
    if (!row.is_object()) throw std::invalid_argument("seed row: not an object");
}

std::optional<std::int64_t> parseDecimal(const std::string& text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::int64_t integer(const Json& row, const char* name, IntForm form) {
    const Json& v = member(row, name);
    if (v.is_number_integer() && form != IntForm::DecimalText) {
        if (v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            refuse(name, "is out of range");
        return v.get<std::int64_t>();
    }
    if (v.is_string() && form != IntForm::Number) {
        if (const auto parsed = parseDecimal(v.get<std::string>())) return *parsed;
        refuse(name, "is not a decimal integer");
    }
    refuse(name, form == IntForm::Number        ? "must be an integer"
                 : form == IntForm::DecimalText ? "must be a text of a decimal integer"
                                                : "must be an integer or a text of a decimal integer");
}

QString text(const Json& row, const char* name) {
    const Json& v = member(row, name);
    if (!v.is_string()) refuse(name, "must be a text");
    return QString::fromStdString(v.get<std::string>());
}

std::optional<QString> optionalText(const Json& row, const char* name) {
    if (member(row, name).is_null()) return std::nullopt;
    return text(row, name);
}

QString textOrEmpty(const Json& row, const char* name) {
    return optionalText(row, name).value_or(QString());
}

template <typename T>
SqlValue nullable(const std::optional<T>& value) {
    if (value) return *value;
    return std::monostate{};
}
} // namespace

const QStringList& FunEntity::columns() {
    static const QStringList c{"id",   "instructions_type", "fun_name",    "fun_code",   "fun_sign",
                               "type", "mess",              "create_time", "update_time"};
    return c;
}

std::vector<SqlValue> FunEntity::values() const {
    return {id, instructionsType, funName, funCode, nullable(funSign), type, nullable(mess), nullable(createTime),
            nullable(updateTime)};
}

FunEntity FunEntity::fromJson(const Json& row) {
    requireObject(row);
    constexpr auto form = IntForm::NumberOrDecimalText;
    FunEntity e;
    e.id = integer(row, "id", form);
    e.instructionsType = text(row, "instructions_type");
    e.funName = text(row, "fun_name");
    e.funCode = text(row, "fun_code");
    e.funSign = optionalText(row, "fun_sign");
    e.type = text(row, "type");
    e.mess = optionalText(row, "mess");
    e.createTime = integer(row, "create_time", form);
    e.updateTime = integer(row, "update_time", form);
    return e;
}

const QStringList& MenuEntity::columns() {
    static const QStringList c{"id", "name", "pid", "create_time", "update_time"};
    return c;
}

std::vector<SqlValue> MenuEntity::values() const {
    return {id, name, pid, createTime, updateTime};
}

MenuEntity MenuEntity::fromJson(const Json& row) {
    requireObject(row);
    constexpr auto form = IntForm::DecimalText;
    MenuEntity e;
    e.id = integer(row, "id", form);
    e.name = text(row, "name");
    e.pid = text(row, "pid");
    e.createTime = integer(row, "create_time", form);
    e.updateTime = integer(row, "update_time", form);
    return e;
}

const QStringList& MenuFunEntity::columns() {
    static const QStringList c{"id", "fun_id", "menu_id", "model", "create_time", "update_time"};
    return c;
}

std::vector<SqlValue> MenuFunEntity::values() const {
    return {id, funId, menuId, model, createTime, updateTime};
}

MenuFunEntity MenuFunEntity::fromJson(const Json& row) {
    requireObject(row);
    constexpr auto form = IntForm::Number;
    MenuFunEntity e;
    e.id = integer(row, "id", form);
    e.funId = integer(row, "fun_id", form);
    e.menuId = text(row, "menu_id");
    e.model = text(row, "model");
    e.createTime = integer(row, "create_time", form);
    e.updateTime = integer(row, "update_time", form);
    return e;
}

const QStringList& ModelEntity::columns() {
    static const QStringList c{"model", "id", "instructions_type", "create_time", "update_time"};
    return c;
}

std::vector<SqlValue> ModelEntity::values() const {
    return {model, id, instructionsType, createTime, updateTime};
}

ModelEntity ModelEntity::fromJson(const Json& row) {
    requireObject(row);
    constexpr auto form = IntForm::DecimalText;
    ModelEntity e;
    e.model = text(row, "model");
    e.id = integer(row, "id", form);
    e.instructionsType = text(row, "instructions_type");
    e.createTime = integer(row, "create_time", form);
    e.updateTime = integer(row, "update_time", form);
    return e;
}

const QStringList& PrinterEntity::columns() {
    static const QStringList c{"id",  "group_id", "name", "model",   "sn",  "mileage", "status",
                               "mac", "ip",       "mask", "gateway", "vid", "pid",     "port",
                               "remark", "fw",    "create_time", "update_time"};
    return c;
}

std::vector<SqlValue> PrinterEntity::values() const {
    return {id,   groupId, name, model, sn,     mileage, status,     mac,       ip,
            mask, gateway, vid,  pid,   port,   remark,  fw,         createTime, updateTime};
}

PrinterEntity PrinterEntity::fromJson(const Json& row) {
    requireObject(row);
    constexpr auto form = IntForm::NumberOrDecimalText;
    PrinterEntity e;
    e.id = integer(row, "id", form);
    e.groupId = integer(row, "groupId", form);
    e.name = textOrEmpty(row, "name");
    e.model = textOrEmpty(row, "model");
    e.sn = textOrEmpty(row, "sn");
    e.mileage = textOrEmpty(row, "mileage");
    e.status = textOrEmpty(row, "status");
    e.mac = textOrEmpty(row, "mac");
    e.ip = textOrEmpty(row, "ip");
    e.mask = textOrEmpty(row, "mask");
    e.gateway = textOrEmpty(row, "gateway");
    e.vid = textOrEmpty(row, "vid");
    e.pid = textOrEmpty(row, "pid");
    e.port = integer(row, "port", form);
    e.remark = textOrEmpty(row, "remark");
    e.fw = textOrEmpty(row, "fw");
    e.createTime = integer(row, "create_time", form);
    e.updateTime = integer(row, "update_time", form);
    return e;
}

const QStringList& PrinterMenuEntity::columns() {
    static const QStringList c{"id", "model", "menu_id", "menu_name", "create_time", "update_time"};
    return c;
}

std::vector<SqlValue> PrinterMenuEntity::values() const {
    return {id, model, menuId, menuName, createTime, updateTime};
}

PrinterMenuEntity PrinterMenuEntity::fromJson(const Json& row) {
    requireObject(row);
    constexpr auto form = IntForm::NumberOrDecimalText;
    PrinterMenuEntity e;
    e.id = integer(row, "id", form);
    e.model = text(row, "model");
    e.menuId = text(row, "menu_id");
    e.menuName = text(row, "menu_name");
    e.createTime = integer(row, "create_time", form);
    e.updateTime = integer(row, "update_time", form);
    return e;
}

const QStringList& LogsEntity::columns() {
    static const QStringList c{"id", "user", "content", "created_at"};
    return c;
}

std::vector<SqlValue> LogsEntity::values() const {
    return {nullable(id), user, content, nullable(createdAt)};
}

LogsEntity LogsEntity::fromColumns(const QStringList& names, const std::vector<SqlValue>& values) {
    LogsEntity e;
    for (int i = 0; i < names.size() && i < int(values.size()); ++i) {
        const SqlValue& v = values[size_t(i)];
        const auto* number = std::get_if<std::int64_t>(&v);
        const auto* text = std::get_if<QString>(&v);
        if (names[i] == QLatin1String("id") && number)
            e.id = *number;
        else if (names[i] == QLatin1String("created_at") && number)
            e.createdAt = *number;
        else if (names[i] == QLatin1String("user") && text)
            e.user = *text;
        else if (names[i] == QLatin1String("content") && text)
            e.content = *text;
    }
    return e;
}

} // namespace molv
