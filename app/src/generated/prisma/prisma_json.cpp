/*
 * Looks up single JSON fields and converts them, throwing PrismaTypeError on a wrong type instead
 * of coercing it. The require functions also throw when the key is missing, and treat null as a
 * wrong type. The optional ones turn both cases into an empty result before they test the type.
 */
#include "app/src/generated/prisma/prisma_json.h"

namespace molv::prisma_json {

namespace {

[[noreturn]] void typeError(const char* key, const char* expected) {
    throw PrismaTypeError(
        QStringLiteral("Type error: the value of \"%1\" is not %2").arg(QLatin1String(key), QLatin1String(expected)));
}

// nlohmann parses a non-negative integer as unsigned. One above INT64_MAX, such as
// 9223372036854775808, is refused here, since get<std::int64_t> would turn it negative.
bool isInt(const json& v) {
    return v.is_number_integer() && (!v.is_number_unsigned() || v.get<std::uint64_t>() <= INT64_MAX);
}

} // namespace

const json& requireObject(const json& value, const char* what) {
    if (!value.is_object())
        throw PrismaTypeError(QStringLiteral("Type error: %1 is not a JSON object").arg(QLatin1String(what)));
    return value;
}

std::int64_t requireInt(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !isInt(*it)) typeError(key, "an integer");
    return it->get<std::int64_t>();
}

std::optional<std::int64_t> optionalInt(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    if (!isInt(*it)) typeError(key, "an integer");
    return it->get<std::int64_t>();
}

QString requireString(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) typeError(key, "a text");
    return QString::fromStdString(it->get<std::string>());
}

std::optional<QString> optionalString(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) typeError(key, "a text");
    return QString::fromStdString(it->get<std::string>());
}

} // namespace molv::prisma_json
