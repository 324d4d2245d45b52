/*
 * Turns the JSON arguments of an operation into SQL text and the list of values to bind to it.
 * Each public method checks the names and values against the model, throws a validation error for
 * what does not fit, and returns a Statement without touching a database. The rule that holds it
 * together is order: a value is appended to binds just when its "?" is added to the text, so the
 * n-th value belongs to the n-th mark. The builder keeps only the dialect, which decides the quote
 * mark, integer division and the form of an insert without columns.
 */
#include "platform/query_engine/sql_builder.h"

#include "platform/query_engine/engine_error.h"

#include <limits>

namespace molv::query_engine {

using json = nlohmann::ordered_json;

namespace {

// The way from a name in the request to a column: callers go on with the Field found here, and an
// unknown name ends in a validation error before it can get into the SQL text.
const Field& requireField(const Model& model, const std::string& name) {
    const Field* f = model.field(name);
    if (!f) throw validationError("unknown field " + name + " of " + model.name);
    return *f;
}

// The JSON library keeps signed and unsigned integers apart, and is_number_integer() is true for
// both. A signed value always fits a 64-bit column; an unsigned one fits only up to
// 9223372036854775807, so 9223372036854775808 is refused here instead of turning negative when it
// is bound. A number such as 1.0 is a float and is refused too.
bool isInt(const json& v) {
    if (v.is_number_integer() && !v.is_number_unsigned()) return true;
    return v.is_number_unsigned() && v.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<std::int64_t>::max());
}

} // namespace

void checkValue(const Model& model, const Field& field, const json& value) {
    if (value.is_null()) {
        if (!field.optional) throw validationError("null for the required field " + model.name + "." + field.name);
        return;
    }
    bool ok = field.type == ScalarType::Int ? isInt(value) : value.is_string();
    if (!ok)
        throw validationError(std::string("a value of the wrong type for ") + model.name + "." + field.name +
                              " (expected " + (field.type == ScalarType::Int ? "Int" : "String") + ")");
}

std::string SqlBuilder::quote(const std::string& identifier) const {
    // Identifiers come from the schema parser, which admits only [A-Za-z0-9_]; quoting keeps
    // reserved words such as `User` and `type` usable.
    const char q = dialect_ == Provider::Mysql ? '`' : '"';
    return q + identifier + q;
}

std::string SqlBuilder::columnList(const Columns& columns) const {
    std::string out;
    for (const Field* f : columns) {
        if (!out.empty()) out += ", ";
        out += quote(f->name);
    }
    return out;
}

// Joins all conditions with AND and returns the clause with its leading blank, or an empty text
// when there is no condition. A null or empty where therefore selects every row, for deleteWhere
// as much as for select. For example {"id":{"in":[1,2]},"name":"a"} gives WHERE "id" IN (?, ?) AND
// "name" = ? with the binds 1, 2, "a".
std::string SqlBuilder::whereClause(const Model& model, const json& where, std::vector<json>& binds) const {
    if (where.is_null()) return {};
    if (!where.is_object()) throw validationError("where must be an object");
    std::string out;
    auto add = [&out](const std::string& condition) {
        out += out.empty() ? " WHERE " : " AND ";
        out += condition;
    };
    for (const auto& [name, filter] : where.items()) {
        const Field& field = requireField(model, name);
        const std::string column = quote(field.name);
        if (!filter.is_object()) {
            checkValue(model, field, filter);
            // In SQL "column = NULL" is true for no row, so null needs its own condition, which
            // has no mark and therefore adds no bind.
            if (filter.is_null()) {
                add(column + " IS NULL");
            } else {
                add(column + " = ?");
                binds.push_back(filter);
            }
            continue;
        }
        // Several operators on one field all have to hold, and an empty filter object adds no
        // condition.
        for (const auto& [op, operand] : filter.items()) {
            if (op == "equals") {
                checkValue(model, field, operand);
                if (operand.is_null()) {
                    add(column + " IS NULL");
                } else {
                    add(column + " = ?");
                    binds.push_back(operand);
                }
            } else if (op == "in") {
                if (!operand.is_array()) throw validationError("in needs a list for " + model.name + "." + name);
                if (operand.empty()) {
                    // An empty list matches nothing; "IN ()" is not valid SQL in either dialect.
                    add("1 = 0");
                    continue;
                }
                std::string list;
                for (const auto& v : operand) {
                    // Refused even for an optional field, where checkValue would let it through: a
                    // NULL inside IN (...) matches no row, not even one that holds NULL.
                    if (v.is_null()) throw validationError("null in a list for " + model.name + "." + name);
                    checkValue(model, field, v);
                    list += list.empty() ? "?" : ", ?";
                    binds.push_back(v);
                }
                add(column + " IN (" + list + ")");
            } else {
                throw validationError("unknown filter " + op + " for " + model.name + "." + name);
            }
        }
    }
    return out;
}

// The columns must not be empty, and the model must have an id field, which a parsed schema
// ensures. With firstOnly the ordering also settles which row is returned: the matching one with
// the lowest id.
Statement SqlBuilder::select(const Model& model, const Columns& columns, const json& where, bool firstOnly) const {
    Statement s;
    const Field* id = model.idField();
    s.sql = "SELECT " + columnList(columns) + " FROM " + quote(model.name) + whereClause(model, where, s.binds) +
            " ORDER BY " + quote(id->name);
    if (firstOnly) s.sql += " LIMIT 1";
    return s;
}

Statement SqlBuilder::selectById(const Model& model, const Columns& columns, const json& id) const {
    Statement s;
    s.sql = "SELECT " + columnList(columns) + " FROM " + quote(model.name) + " WHERE " + quote(model.idField()->name) +
            " = ?";
    s.binds.push_back(id);
    return s;
}

// Accepts a plain value or {"equals": value} for one id or unique field. Only the id is selected,
// so that whatever field the row was named by, later statements can address it by id.
Statement SqlBuilder::selectIdByUnique(const Model& model, const json& whereUnique) const {
    if (!whereUnique.is_object()) throw validationError("where must be an object");
    const Field* key = nullptr;
    json value;
    for (const auto& [name, v] : whereUnique.items()) {
        // Members given as null count as absent, so {"id":null,"email":"a"} selects by email. This
        // comes before the field lookup, so the name of a null member is not checked.
        if (v.is_null()) continue;
        const Field& field = requireField(model, name);
        if (!field.id && !field.unique) throw validationError(model.name + "." + name + " is not a unique field");
        if (key) throw validationError("where needs exactly one unique field");
        json operand = v;
        if (v.is_object()) {
            if (v.size() != 1 || !v.contains("equals")) throw validationError("a unique selector takes a value");
            operand = v["equals"];
        }
        if (operand.is_null()) throw validationError("a unique selector takes a value");
        checkValue(model, field, operand);
        key = &field;
        value = operand;
    }
    if (!key) throw validationError("where needs exactly one unique field");
    Statement s;
    s.sql =
        "SELECT " + quote(model.idField()->name) + " FROM " + quote(model.name) + " WHERE " + quote(key->name) + " = ?";
    s.binds.push_back(value);
    return s;
}

// Checks all the given data first, then walks the model's fields, so the columns follow the order
// of the schema and not that of the request. With an autoincrement id, a name and an Int n with
// default 0, the data {"name":"a"} gives the columns "name", "n" and the binds "a", 0; the id is
// left to the database.
Statement SqlBuilder::insert(const Model& model, const json& data) const {
    if (!data.is_object()) throw validationError("data must be an object");
    for (const auto& [name, v] : data.items()) checkValue(model, requireField(model, name), v);
    std::string columns, values;
    Statement s;
    for (const Field& f : model.fields) {
        // A null counts as missing here. The presence test must come first, because operator[] on
        // a const JSON object requires that the key exists.
        if (!data.contains(f.name) || data[f.name].is_null()) {
            if (!f.optional && !f.autoincrement && !f.defaultValue)
                throw validationError("the required field " + model.name + "." + f.name + " is missing");
            // What is left without a default is optional or autoincrement; leaving the column out
            // lets the database fill it in.
            if (!f.defaultValue) continue;
        }
        columns += columns.empty() ? "" : ", ";
        columns += quote(f.name);
        values += values.empty() ? "?" : ", ?";
        s.binds.push_back(data.contains(f.name) && !data[f.name].is_null() ? data[f.name] : *f.defaultValue);
    }
    // Reached when no field has a value or a default, for instance in a model with only an
    // autoincrement id. The two dialects write such a row differently.
    if (columns.empty()) {
        s.sql =
            "INSERT INTO " + quote(model.name) + (dialect_ == Provider::Mysql ? " () VALUES ()" : " DEFAULT VALUES");
    } else {
        s.sql = "INSERT INTO " + quote(model.name) + " (" + columns + ") VALUES (" + values + ")";
    }
    return s;
}

// A member is either a plain value, which means "set", or an object with one operation.
// {"n":{"increment":2}} for id 7 gives SET "n" = "n" + ? WHERE "id" = ? with the binds 2, 7.
std::optional<Statement> SqlBuilder::update(const Model& model, const json& data, const json& id) const {
    if (!data.is_object()) throw validationError("data must be an object");
    Statement s;
    std::string sets;
    for (const auto& [name, operation] : data.items()) {
        const Field& field = requireField(model, name);
        // A bare null leaves the column as it is; writing NULL takes {"set": null}, which
        // checkValue allows only on an optional field.
        if (operation.is_null()) continue;
        const std::string column = quote(field.name);
        std::string op = "set";
        json operand = operation;
        if (operation.is_object()) {
            if (operation.empty()) continue;
            if (operation.size() != 1)
                throw validationError("one update operation per field for " + model.name + "." + name);
            op = operation.begin().key();
            operand = operation.begin().value();
        }
        std::string expression;
        if (op == "set") {
            checkValue(model, field, operand);
            expression = "?";
        } else if (op == "increment" || op == "decrement" || op == "multiply" || op == "divide") {
            if (field.type != ScalarType::Int)
                throw validationError(op + " is not defined for " + model.name + "." + name);
            if (!isInt(operand)) throw validationError(op + " needs an integer for " + model.name + "." + name);
            // Caught before the database sees it, since SQLite and MySQL can answer a division by
            // zero with NULL instead of an error. The get is sound because isInt has already
            // passed.
            if (op == "divide" && operand.get<std::int64_t>() == 0)
                throw EngineError("P2020",
                                  "Value out of range for the type. Division by zero on " + model.name + "." + name);
            if (op == "increment")
                expression = column + " + ?";
            else if (op == "decrement")
                expression = column + " - ?";
            else if (op == "multiply")
                expression = column + " * ?";
            // Integer division truncating toward zero: SQLite's "/" on integers does, MySQL's "/" is decimal.
            else
                expression = dialect_ == Provider::Mysql ? column + " DIV ?" : column + " / ?";
        } else {
            throw validationError("unknown update operation " + op + " for " + model.name + "." + name);
        }
        sets += sets.empty() ? "" : ", ";
        sets += column + " = " + expression;
        s.binds.push_back(operand);
    }
    if (sets.empty()) return std::nullopt;
    s.sql = "UPDATE " + quote(model.name) + " SET " + sets + " WHERE " + quote(model.idField()->name) + " = ?";
    // The id's mark is the last in the text, so its bind must be added after those of the SET
    // list.
    s.binds.push_back(id);
    return s;
}

Statement SqlBuilder::deleteWhere(const Model& model, const json& where) const {
    Statement s;
    s.sql = "DELETE FROM " + quote(model.name) + whereClause(model, where, s.binds);
    return s;
}

} // namespace molv::query_engine
