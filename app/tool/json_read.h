// Reading JSON that comes from outside (device and engine replies, documents, imported and settings
// files): every read says whether the value is there and of the wanted kind, and a number is taken
// only when it fits the field it is read into (a float, a text, a flag or a wider number is not one).
// Such JSON is parsed only by parse() below, so a hostile text can neither exhaust the stack of
// whatever walks the value later nor take time that grows faster than its size.
#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace molv::json_read {

using Json = nlohmann::ordered_json;

// Deeper than any reply, document or file of this system nests.
inline constexpr std::size_t kMaxDepth = 64;

// The value of a JSON text from outside, or a discarded value (is_discarded()) when it is not
// JSON or nests objects and lists deeper than kMaxDepth. Members keep their order; a repeated
// member replaces the earlier one's value in its place, as a plain parse does. Linear in the size.
Json parse(const char* begin, const char* end);
Json parse(std::string_view text);
Json parse(const QByteArray& bytes);
// The same; *tooDeep tells whether a discarded value was refused for its depth alone, so far as
// it was read (a file that says so can be told apart from one that is not JSON).
Json parse(const QByteArray& bytes, bool* tooDeep);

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
