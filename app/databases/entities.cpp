/*
 * Converts between entities, seed rows in JSON and lists of SQL values. For each seeded entity one
 * Columns specialization walks the members, and three visitors use that walk: one collects the
 * column names, one the values, one fills the members from a seed row. Names and values therefore
 * have the same order, which the positional binding in insertRow relies on. Log entries stand
 * apart: their lists are written by hand, and they are read back from query results instead of
 * seeds.
 */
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

// Being noreturn, it lets integer() end in a call to it without a return value. A failed check
// reads, for example, seed row: "pid" must be a text.
[[noreturn]] void refuse(const char* member, const char* what) {
    throw std::invalid_argument(std::string("seed row: \"") + member + "\" " + what);
}

// An absent member is answered with a shared null value, so callers treat absent and null alike.
// The result refers into row or to that static, so it must not be used after row is gone.
const Json& member(const Json& row, const char* name) {
    static const Json missing;
    const auto it = row.find(name);
    return it == row.end() ? missing : *it;
}

void requireObject(const Json& row) {
    if (!row.is_object()) throw std::invalid_argument("seed row: not an object");
}

// The whole text must be the number: "12", "-5" and "007" are read, while "+5", " 12", "12a" and
// the empty text give nullopt. A number beyond 64 bits gives nullopt too, through ec.
std::optional<std::int64_t> parseDecimal(const std::string& text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// The form belongs to the entity, not to the single member, so it holds for all integers of a row.
// A real number such as 3.0, a boolean, null and an absent member fit no form and are refused.
std::int64_t integer(const Json& row, const char* name, IntForm form) {
    const Json& v = member(row, name);
    if (v.is_number_integer() && form != IntForm::DecimalText) {
        // is_number_integer covers unsigned values too, and those can exceed the signed range:
        // 9223372036854775808 would turn negative in the conversion below, so it is refused first.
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

// Only null or an absent member gives nullopt. A value of another kind, such as a number, still
// throws through text().
std::optional<QString> optionalText(const Json& row, const char* name) {
    if (member(row, name).is_null()) return std::nullopt;
    return text(row, name);
}

QString textOrEmpty(const Json& row, const char* name) {
    return optionalText(row, name).value_or(QString());
}

template <typename T>
SqlValue nullable(const std::optional<T>& value) {
    // A present value keeps its own type inside the variant; an absent one becomes monostate,
    // which is neither a number nor a text.
    if (value) return *value;
    return std::monostate{};
}

// The overloads are picked by the member's type when columnValues walks an entity, so a member of
// a new type needs an overload here and one in SeedReader.
SqlValue sqlValue(std::int64_t v) {
    return v;
}
SqlValue sqlValue(const QString& v) {
    return v;
}
template <typename T>
SqlValue sqlValue(const std::optional<T>& v) {
    return nullable(v);
}

// Each entity's columns in table order, listed once for its column names, its values and its seed
// reading. A third name is the seed row's key where it differs from the column's.
template <typename Entity>
struct Columns;

template <>
struct Columns<FunEntity> {
    // Both spellings are accepted in these rows: 12 and "12" give the same value.
    static constexpr IntForm form = IntForm::NumberOrDecimalText;
    template <typename Row, typename Visit>
    static void each(Row& e, Visit&& v) {
        v("id", e.id);
        v("instructions_type", e.instructionsType);
        v("fun_name", e.funName);
        v("fun_code", e.funCode);
        v("fun_sign", e.funSign);
        v("type", e.type);
        v("mess", e.mess);
        v("create_time", e.createTime);
        v("update_time", e.updateTime);
    }
};

template <>
struct Columns<MenuEntity> {
    // Integers must come as text in these rows: "12" is read as 12, while a bare 12 is refused.
    static constexpr IntForm form = IntForm::DecimalText;
    template <typename Row, typename Visit>
    static void each(Row& e, Visit&& v) {
        v("id", e.id);
        v("name", e.name);
        v("pid", e.pid);
        v("create_time", e.createTime);
        v("update_time", e.updateTime);
    }
};

template <>
struct Columns<MenuFunEntity> {
    // The opposite of the menu rows: a bare 12 is read, and "12" is refused.
    static constexpr IntForm form = IntForm::Number;
    template <typename Row, typename Visit>
    static void each(Row& e, Visit&& v) {
        v("id", e.id);
        v("fun_id", e.funId);
        v("menu_id", e.menuId);
        v("model", e.model);
        v("create_time", e.createTime);
        v("update_time", e.updateTime);
    }
};

template <>
struct Columns<ModelEntity> {
    static constexpr IntForm form = IntForm::DecimalText;
    template <typename Row, typename Visit>
    static void each(Row& e, Visit&& v) {
        // The model comes before the id because tb_model declares its columns in that order.
        v("model", e.model);
        v("id", e.id);
        v("instructions_type", e.instructionsType);
        v("create_time", e.createTime);
        v("update_time", e.updateTime);
    }
};

// The printer seed rows may leave texts null (read as empty) and name the group "groupId".
template <>
struct Columns<PrinterEntity> {
    static constexpr IntForm form = IntForm::NumberOrDecimalText;
    static constexpr bool nullTextIsEmpty = true;
    template <typename Row, typename Visit>
    static void each(Row& e, Visit&& v) {
        v("id", e.id);
        // The column name goes into the insert statement, while the third name is used only to
        // find the member in the seed row.
        v("group_id", e.groupId, "groupId");
        v("name", e.name);
        v("model", e.model);
        v("sn", e.sn);
        v("mileage", e.mileage);
        v("status", e.status);
        v("mac", e.mac);
        v("ip", e.ip);
        v("mask", e.mask);
        v("gateway", e.gateway);
        v("vid", e.vid);
        v("pid", e.pid);
        v("port", e.port);
        v("remark", e.remark);
        v("fw", e.fw);
        v("create_time", e.createTime);
        v("update_time", e.updateTime);
    }
};

template <>
struct Columns<PrinterMenuEntity> {
    static constexpr IntForm form = IntForm::NumberOrDecimalText;
    template <typename Row, typename Visit>
    static void each(Row& e, Visit&& v) {
        v("id", e.id);
        v("model", e.model);
        v("menu_id", e.menuId);
        v("menu_name", e.menuName);
        v("create_time", e.createTime);
        v("update_time", e.updateTime);
    }
};

template <typename Entity>
constexpr bool nullTextIsEmpty() {
    // Only PrinterEntity declares the flag. The requires test lets the other specializations leave
    // it out, and they get false.
    if constexpr (requires { Columns<Entity>::nullTextIsEmpty; }) return Columns<Entity>::nullTextIsEmpty;
    return false;
}

// Reads a seed row's members with the value kinds that the entity accepts.
template <typename Entity>
struct SeedReader {
    // Held by reference, so a reader must not outlive the row; fromSeedRow uses it only within one
    // expression.
    const Json& row;
    void operator()(const char* column, std::int64_t& m, const char* key = nullptr) const {
        m = integer(row, key ? key : column, Columns<Entity>::form);
    }
    // The member may be empty in an entity, yet a seed row must give it: null or an absent value
    // is refused here as for a plain integer.
    void operator()(const char* column, std::optional<std::int64_t>& m, const char* key = nullptr) const {
        m = integer(row, key ? key : column, Columns<Entity>::form);
    }
    void operator()(const char* column, QString& m, const char* key = nullptr) const {
        // A null "sn" in a printer row becomes an empty text, while a null "name" in a menu row
        // throws.
        m = nullTextIsEmpty<Entity>() ? textOrEmpty(row, key ? key : column) : text(row, key ? key : column);
    }
    void operator()(const char* column, std::optional<QString>& m, const char* key = nullptr) const {
        m = optionalText(row, key ? key : column);
    }
};

template <typename Entity>
const QStringList& columnNames() {
    // Built once for each entity type. The default entity only gives each() something to walk, and
    // its values are ignored. The visitor's unused third parameter has a default because most
    // members are passed with two arguments and "group_id" with three.
    static const QStringList names = [] {
        QStringList out;
        Entity e;
        Columns<Entity>::each(
            e, [&out](const char* column, const auto&, const char* = nullptr) { out << QLatin1String(column); });
        return out;
    }();
    return names;
}

template <typename Entity>
std::vector<SqlValue> columnValues(const Entity& e) {
    // The walk is the same as in columnNames, so the value at an index belongs to the column name
    // at that index.
    std::vector<SqlValue> out;
    Columns<Entity>::each(e, [&out](const char*, const auto& m, const char* = nullptr) { out.push_back(sqlValue(m)); });
    return out;
}

template <typename Entity>
Entity fromSeedRow(const Json& row) {
    // Checked first so that a row that is a list or a plain value is reported as such, not as a
    // missing first member. After that the first bad member throws and the half-filled entity is
    // dropped. Extra keys in the row are ignored.
    requireObject(row);
    Entity e;
    Columns<Entity>::each(e, SeedReader<Entity>{row});
    return e;
}
} // namespace

// Defines the three members that a seeded entity declares in the header. The entity needs a
// Columns specialization as well; without one this does not compile, since the primary template
// has no body.
#define MOLV_SEEDED_ENTITY(Entity)                                                                                     \
    const QStringList& Entity::columns() {                                                                             \
        return columnNames<Entity>();                                                                                  \
    }                                                                                                                  \
    std::vector<SqlValue> Entity::values() const {                                                                     \
        return columnValues(*this);                                                                                    \
    }                                                                                                                  \
    Entity Entity::fromJson(const Json& row) {                                                                         \
        return fromSeedRow<Entity>(row);                                                                               \
    }

MOLV_SEEDED_ENTITY(FunEntity)
MOLV_SEEDED_ENTITY(MenuEntity)
MOLV_SEEDED_ENTITY(MenuFunEntity)
MOLV_SEEDED_ENTITY(ModelEntity)
MOLV_SEEDED_ENTITY(PrinterEntity)
MOLV_SEEDED_ENTITY(PrinterMenuEntity)

const QStringList& LogsEntity::columns() {
    static const QStringList c{"id", "user", "content", "created_at"};
    return c;
}

std::vector<SqlValue> LogsEntity::values() const {
    // The order must follow the list in columns(), as nothing but position ties a value to its
    // name.
    return {nullable(id), user, content, nullable(createdAt)};
}

LogsEntity LogsEntity::fromColumns(const QStringList& names, const std::vector<SqlValue>& values) {
    LogsEntity e;
    // Columns are matched by name, so their order does not matter, and unknown ones are skipped.
    // The loop stops at the shorter of the two lists.
    for (int i = 0; i < names.size() && i < int(values.size()); ++i) {
        const SqlValue& v = values[size_t(i)];
        const auto* number = std::get_if<std::int64_t>(&v);
        const auto* text = std::get_if<QString>(&v);
        // The kind is tested together with the name: a null or a value of the wrong kind leaves
        // the member at its default, so a null "created_at" stays absent.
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
