// Statements for the operations of one dialect. Table and column names come only from the schema and
// are quoted; every value is a bound parameter.
#pragma once
#include "platform/query_engine/schema.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace molv::query_engine {

struct Statement {
    std::string sql;
    std::vector<nlohmann::ordered_json> binds;
};

using Columns = std::vector<const Field*>;

class SqlBuilder {
public:
    explicit SqlBuilder(Provider dialect) : dialect_(dialect) {}

    std::string quote(const std::string& identifier) const;

    // Rows matching the filter, ordered by id so that both dialects answer alike.
    Statement select(const Model& model, const Columns& columns, const nlohmann::ordered_json& where,
                     bool firstOnly) const;
    Statement selectById(const Model& model, const Columns& columns, const nlohmann::ordered_json& id) const;
    // The id of the row that a unique selector names.
    Statement selectIdByUnique(const Model& model, const nlohmann::ordered_json& whereUnique) const;
    Statement insert(const Model& model, const nlohmann::ordered_json& data) const;
    // Nothing when the data changes no column.
    std::optional<Statement> update(const Model& model, const nlohmann::ordered_json& data,
                                    const nlohmann::ordered_json& id) const;
    Statement deleteWhere(const Model& model, const nlohmann::ordered_json& where) const;

private:
    std::string whereClause(const Model& model, const nlohmann::ordered_json& where,
                            std::vector<nlohmann::ordered_json>& binds) const;
    std::string columnList(const Columns& columns) const;

    Provider dialect_;
};

// Checks a value against a field's type; null is allowed only where the field may be null.
void checkValue(const Model& model, const Field& field, const nlohmann::ordered_json& value);

} // namespace molv::query_engine
