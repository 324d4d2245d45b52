#include "app/tool/json_read.h"

#include <limits>

namespace molv::json_read {

const Json* find(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

const Json& member(const Json& object, std::string_view key) {
    static const Json none;
    const Json* value = find(object, key);
    return value ? *value : none;
}

std::optional<QString> text(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    return QString::fromStdString(value.get_ref<const std::string&>());
}

std::optional<QString> text(const Json& object, std::string_view key) {
    return text(member(object, key));
}

QString textOrEmpty(const Json& object, std::string_view key) {
    return text(object, key).value_or(QString());
}

std::optional<std::int64_t> int64(const Json& value) {
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(n);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    return std::nullopt;
}

std::optional<std::int64_t> int64(const Json& object, std::string_view key) {
    return int64(member(object, key));
}

std::optional<int> int32(const Json& value) {
    const std::optional<std::int64_t> n = int64(value);
    if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(*n);
}

std::optional<int> int32(const Json& object, std::string_view key) {
    return int32(member(object, key));
}

std::optional<bool> boolean(const Json& value) {
    if (!value.is_boolean()) return std::nullopt;
    return value.get<bool>();
}

std::optional<bool> boolean(const Json& object, std::string_view key) {
    return boolean(member(object, key));
}

bool isTrue(const Json& object, std::string_view key) {
    return boolean(object, key).value_or(false);
}

} // namespace molv::json_read
