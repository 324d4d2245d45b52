// Reading the settings form's configuration records and values: the pieces that the form state's
// reading and writing share.
#pragma once
#include "app/models/param_result.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace molv::form_record {

QString text(const std::string& s);
// The record's text member; empty when it has none.
QString jsonText(const nlohmann::ordered_json& record, const char* key);
std::optional<long long> jsonInt(const nlohmann::ordered_json& record, const char* key);
// These throw dynamic_form::FormParseError where the record lacks the member.
int requiredInt(const nlohmann::ordered_json& record, const char* key);
QString requiredText(const nlohmann::ordered_json& record, const char* key);
double requiredNumber(const nlohmann::ordered_json& record, const char* key);
bool isEmptyValue(const nlohmann::ordered_json& v);
// A length the printer keeps in dots and the operator enters in millimetres. A record without
// GetDPIType counts as resolution-dependent, as when its bounds were converted.
bool isLengthItem(const nlohmann::ordered_json& source);
// A field's failed result with its message.
Result failure(const QString& key, const QString& message);

} // namespace molv::form_record
