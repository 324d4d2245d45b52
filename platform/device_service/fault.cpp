// Reading a fault rule from the control endpoint's JSON.
#include "platform/device_service/fault.h"

#include <stdexcept>

namespace molv::sim {

// Only "kind" must be present; each other key falls back to a default when absent, but one holding
// the wrong JSON type is an error. JSON failures are rethrown as std::invalid_argument, the type
// an unknown kind raises, so a caller has one exception type to catch for a bad form.
Fault faultFromJson(const nlohmann::ordered_json& j) {
    static const std::pair<const char*, Fault::Kind> kKinds[] = {
        {"delay", Fault::Kind::Delay},     {"no_reply", Fault::Kind::NoReply},
        {"cut_off", Fault::Kind::CutOff},  {"http_status", Fault::Kind::HttpStatus},
        {"code", Fault::Kind::Code},       {"non_json", Fault::Kind::NonJson},
        {"garbled", Fault::Kind::Garbled}, {"drop", Fault::Kind::Drop},
    };
    Fault f;
    try {
        const std::string kind = j.at("kind").get<std::string>();
        bool known = false;
        // The match is exact and case-sensitive, so "no_reply" is found and "No_Reply" is refused.
        for (const auto& [name, k] : kKinds)
            if (kind == name) f.kind = k, known = true;
        if (!known) throw std::invalid_argument("unknown fault kind: " + kind);
        f.funcname = j.value("funcname", "");
        f.printer = j.value("printer", "");
        f.armed = j.value("armed", "");
        f.command = j.value("command", "");
        f.count = j.value("count", -1);
        f.delayMs = j.value("delay_ms", 0);
        f.httpStatus = j.value("status", 500);
        f.code = j.value("code", 0);
        f.msg = j.value("msg", "");
        // The fallback is the text Fault itself starts with, which keeps that default in one
        // place.
        f.body = j.value("body", f.body);
    } catch (const nlohmann::json::exception& e) {
        throw std::invalid_argument(e.what());
    }
    return f;
}

} // namespace molv::sim
