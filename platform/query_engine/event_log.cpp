#include "platform/query_engine/event_log.h"

#include <QDateTime>
#include <cstdio>
#include <mutex>

namespace molv::query_engine::event_log {

void write(const std::string& level, const std::string& message, const nlohmann::ordered_json& extraFields) {
    static std::mutex mutex;
    nlohmann::ordered_json fields{{"message", message}};
    for (const auto& [k, v] : extraFields.items()) fields[k] = v;
    nlohmann::ordered_json line{
        {"timestamp", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString()},
        {"level", level},
        {"fields", fields},
        {"target", "query_engine"}};
    const std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    std::lock_guard<std::mutex> lock(mutex);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

} // namespace molv::query_engine::event_log
