// Download method names for the `FunctionType` numbers of a model configuration's download sections.
#pragma once
#include <QString>
#include <nlohmann/json.hpp>

namespace molv::fuction_type {

// Each answers the method for a whole-number value, the empty text for any other value
// (missing, not a number, not whole, or not in its table).
QString functionType(const nlohmann::ordered_json& value); // printer firmware
QString wifiFunctionType(const nlohmann::ordered_json& value); // Wi-Fi firmware
QString fontFunctionType(const nlohmann::ordered_json& value); // fonts
QString webFunctionType(const nlohmann::ordered_json& value); // web files

} // namespace molv::fuction_type
