// The schema text that the engine is started with: the data source and the models, their columns,
// types, ids, defaults and unique fields. Only identifiers found here ever reach a statement.
#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace molv::query_engine {

class SchemaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class ScalarType { Int, String };
enum class Provider { Sqlite, Mysql };

struct Field {
    std::string name;
    ScalarType type = ScalarType::Int;
    bool optional = false;
    bool id = false;
    bool autoincrement = false;
    bool unique = false;
    // A literal default (an integer or a text); autoincrement is kept apart.
    std::optional<nlohmann::ordered_json> defaultValue;
};

struct Model {
    std::string name;
    std::vector<Field> fields;
    const Field* field(std::string_view name) const;
    const Field* idField() const;
};

struct Datasource {
    std::string name;
    Provider provider = Provider::Sqlite;
    // Exactly one of the two is set: a literal URL or the environment variable that holds it.
    std::string url;
    std::string urlEnv;
};

struct Schema {
    Datasource datasource;
    std::vector<Model> models;
    const Model* model(std::string_view name) const;
};

Schema parseSchema(std::string_view text);

} // namespace molv::query_engine
