/*
 * Small helpers that read members out of JSON configuration records, in two families. The optional
 * readers turn a missing or mistyped member into an empty result, while the required ones throw
 * with the key's name in the message. Both integer readers go through jsonInt, which isLengthItem
 * also uses to classify a record.
 */
#include "app/widgets/dynamic_form/form_record.h"

#include "app/tool/json_read.h"
#include "app/widgets/dynamic_form/form_field_model.h"

#include <limits>

namespace molv::form_record {

using Json = nlohmann::ordered_json;

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

QString jsonText(const Json& record, const char* key) {
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? text(it->get<std::string>()) : QString();
}

std::optional<long long> jsonInt(const Json& record, const char* key) {
    if (!record.is_object()) return std::nullopt;
    const auto it = record.find(key);
    if (it == record.end()) return std::nullopt;
    return json_read::int64(*it);
}

int requiredInt(const Json& record, const char* key) {
    const auto v = jsonInt(record, key);
    // The range is checked while the value is still a long long: 3000000000 throws here instead of
    // being cut down by the cast.
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        throw dynamic_form::FormParseError(std::string("the record has no integer ") + key);
    return static_cast<int>(*v);
}

QString requiredText(const Json& record, const char* key) {
    const auto it = record.find(key);
    if (it == record.end() || !it->is_string())
        throw dynamic_form::FormParseError(std::string("the record has no text ") + key);
    return text(it->get<std::string>());
}

double requiredNumber(const Json& record, const char* key) {
    const auto it = record.find(key);
    // Integers pass as well as fractions, so 5 comes back as 5.0, but the string "5" throws.
    if (it == record.end() || !it->is_number())
        throw dynamic_form::FormParseError(std::string("the record has no number ") + key);
    return it->get<double>();
}

bool isEmptyValue(const Json& v) {
    // Zero, false and an empty array count as values, not as empty.
    return v.is_null() || (v.is_string() && v.get_ref<const std::string&>().empty());
}

bool isLengthItem(const Json& source) {
    // A missing RangeType compares unequal to 2, so it gives false. {RangeType: 2} is a length;
    // with GetDPIType 0 added it is not.
    return jsonInt(source, "GetDPIType").value_or(1) != 0 && jsonInt(source, "RangeType") == 2;
}

Result failure(const QString& key, const QString& message) {
    return Result{key, false, QString(), message, QStringLiteral("0")};
}

} // namespace molv::form_record
