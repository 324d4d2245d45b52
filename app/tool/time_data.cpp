/*
 * Reads the clock as milliseconds since the epoch, printing each reading to the console, and turns
 * such a number into local display text.
 */
#include "app/tool/time_data.h"

#include "app/tool/clock.h"
#include "app/tool/console.h"

#include <QDateTime>

namespace molv::time_data {

std::int64_t getTimestamp() {
    using namespace std::chrono;
    // The cast drops fractions: 1.9 ms counts as 1.
    const auto ms = duration_cast<milliseconds>(clock::now().time_since_epoch()).count();
    console::print(QStringLiteral("timestamp:") + QString::number(ms));
    return ms;
}

QString getFormatDate(std::int64_t milliseconds) {
    return QDateTime::fromMSecsSinceEpoch(milliseconds).toString(QStringLiteral("yyyy-M-dd HH:mm"));
}

} // namespace molv::time_data
