#include "platform/query_engine/event_log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace molv::query_engine::event_log {

namespace {

// UTC in ISO 8601 with milliseconds: 2024-05-01T12:00:00.000Z.
std::string timestamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
#ifdef _WIN32
    gmtime_s(&utc, &seconds);
#else
    gmtime_r(&seconds, &utc);
#endif
    char text[32];
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    std::snprintf(text + n, sizeof text - n, ".%03dZ", int(ms));
    return text;
}

} // namespace

void write(const std::string& level, const std::string& message, const nlohmann::ordered_json& extraFields) {
    static std::mutex mutex;
    nlohmann::ordered_json fields{{"message", message}};
    for (const auto& [k, v] : extraFields.items()) fields[k] = v;
    nlohmann::ordered_json line{
        {"timestamp", timestamp()}, {"level", level}, {"fields", fields}, {"target", "query_engine"}};
    const std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    std::lock_guard<std::mutex> lock(mutex);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

} // namespace molv::query_engine::event_log
