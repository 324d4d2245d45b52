// Reading JSON that comes from outside (device and engine replies, documents, imported and settings
// files): every read says whether the value is there and of the wanted kind, and a number is taken
// only when it fits the field it is read into (a float, a text, a flag or a wider number is not one).
#pragma once
#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace molv::json_read {

using Json = nlohmann::ordered_json;

// The member, or null when `object` is no object or lacks it.
const Json* find(const Json& object, std::string_view key);
// The member, or a null value when `object` is no object or lacks it.
const Json& member(const Json& object, std::string_view key);

std::optional<QString> text(const Json& value);
std::optional<QString> text(const Json& object, std::string_view key);
// The text member, or empty when it is missing or not a text.
QString textOrEmpty(const Json& object, std::string_view key);

std::optional<std::int64_t> int64(const Json& value);
std::optional<std::int64_t> int64(const Json& object, std::string_view key);
std::optional<int> int32(const Json& value);
std::optional<int> int32(const Json& object, std::string_view key);

std::optional<bool> boolean(const Json& value);
std::optional<bool> boolean(const Json& object, std::string_view key);
// True only for a member that is the flag true.
bool isTrue(const Json& object, std::string_view key);

} // namespace molv::json_read
