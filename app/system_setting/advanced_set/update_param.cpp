/*
 * Carries the UpdateParam section between JSON and a typed struct. fromJson() starts from the
 * defaults and overwrites just the members whose JSON type fits, so odd input still gives a usable
 * object.
 */
#include "app/system_setting/advanced_set/update_param.h"

#include <limits>

namespace molv {

namespace {

// Null, a list or a text under the key counts as missing, so the result is an object in each case.
nlohmann::ordered_json sectionOf(const nlohmann::ordered_json& json, const char* key) {
    const auto it = json.find(key);
    return it != json.end() && it->is_object() ? *it : nlohmann::ordered_json::object();
}

} // namespace

UpdateParam UpdateParam::fromJson(const nlohmann::ordered_json& json) {
    UpdateParam param;
    if (!json.is_object()) return param;
    if (const auto it = json.find("IsEnable"); it != json.end() && it->is_boolean()) param.isEnable = it->get<bool>();
    if (const auto it = json.find("FunctionType"); it != json.end() && it->is_number_integer()) {
        // Read wide before the range test: 3000000000 is refused and leaves 0, where narrowing it
        // would give another number.
        const auto n = it->get<long long>();
        if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
            param.functionType = static_cast<int>(n);
    }
    param.printerUpdateParam = sectionOf(json, "PrinterUpdateParam");
    param.wiFiUpdateParam = sectionOf(json, "WiFiUpdateParam");
    return param;
}

nlohmann::ordered_json UpdateParam::toJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["IsEnable"] = isEnable;
    json["FunctionType"] = functionType;
    json["PrinterUpdateParam"] = printerUpdateParam;
    json["WiFiUpdateParam"] = wiFiUpdateParam;
    return json;
}

} // namespace molv
