// Strict reading and writing of record fields: a JSON integer for an int, a JSON string for a text;
// anything else (1.5, "1", true) is a type error.
#pragma once
#include "app/orm/prisma_error.h"

#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

namespace molv::prisma_json {

using json = nlohmann::ordered_json;

std::int64_t requireInt(const json& object, const char* key);
std::optional<std::int64_t> optionalInt(const json& object, const char* key);
QString requireString(const json& object, const char* key);
std::optional<QString> optionalString(const json& object, const char* key);
// The object itself, or a type error when the value is not a JSON object.
const json& requireObject(const json& value, const char* what);

inline json text(const QString& s) {
    return s.toStdString();
}
inline void put(json& object, const char* key, const std::optional<std::int64_t>& v) {
    if (v) object[key] = *v;
}
inline void put(json& object, const char* key, const std::optional<QString>& v) {
    if (v) object[key] = v->toStdString();
}

} // namespace molv::prisma_json
