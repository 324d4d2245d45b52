// The engine's standard output: one JSON event per line and nothing else. Callers pass fixed texts
// and codes only: never SQL, a value, a URL or a password.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace molv::query_engine::event_log {

// level is "INFO", "WARN" or "ERROR"; extra fields join "message" under "fields".
void write(const std::string& level, const std::string& message,
           const nlohmann::ordered_json& extraFields = nlohmann::ordered_json::object());

} // namespace molv::query_engine::event_log
