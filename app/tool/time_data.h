// Time stamps of the operation log and their display text.
#pragma once
#include <QString>
#include <cstdint>

namespace molv::time_data {

// Milliseconds since 1970-01-01 UTC.
std::int64_t getTimestamp();
// Local "yyyy-M-dd HH:mm": the month is not padded, the day is.
QString getFormatDate(std::int64_t milliseconds);

} // namespace molv::time_data
