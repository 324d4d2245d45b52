// The query texts sent to the engine: "query {field(args) {columns}}", values written from their
// JSON form with bare keys, texts as JSON string literals and null entries left out.
#pragma once
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

namespace molv::query_text {

enum class Kind { Query, Mutation };

using Arguments = std::vector<std::pair<QString, nlohmann::ordered_json>>;

QString value(const nlohmann::ordered_json& v);
// Arguments whose value is null are left out; no argument left means no parentheses. An empty
// selection writes none (the raw statement).
QString operation(Kind kind, const QString& field, const Arguments& args, const QStringList& selection);
// mutation {executeRaw(query: "<sql>", parameters: "<JSON list>")}
QString rawStatement(const QString& sql, const nlohmann::ordered_json& parameters);

} // namespace molv::query_text
