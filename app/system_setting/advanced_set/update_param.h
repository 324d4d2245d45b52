// The UpdateParam section of a model configuration, read into a typed object: whether the firmware
// downloads are offered and the printer and Wi-Fi module firmware sections.
#pragma once
#include <nlohmann/json.hpp>

namespace molv {

struct UpdateParam {
    bool isEnable = false;
    int functionType = 0; // read and kept; the advanced page does not use it
    nlohmann::ordered_json printerUpdateParam = nlohmann::ordered_json::object();
    nlohmann::ordered_json wiFiUpdateParam = nlohmann::ordered_json::object();

    // A missing or mistyped member keeps its default (not enabled, 0, an empty section).
    static UpdateParam fromJson(const nlohmann::ordered_json& json);
    // The four keys, always, in the configuration's order.
    nlohmann::ordered_json toJson() const;
};

} // namespace molv
