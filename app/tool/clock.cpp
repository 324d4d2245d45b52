/*
 * Time is read through a replaceable function, guarded by a mutex, and split into local
 * milliseconds and the microseconds left over.
 */
#include "app/tool/clock.h"

#include <mutex>

namespace molv::clock {
namespace {
std::mutex mutex;
std::function<TimePoint()>& source() {
    static std::function<TimePoint()> s;
    return s;
}
} // namespace

TimePoint now() {
    std::lock_guard lock(mutex);
    // The function runs while the lock is held, so it must not call now or setForTests itself.
    return source() ? source()() : std::chrono::system_clock::now();
}

void setForTests(std::function<TimePoint()> s) {
    std::lock_guard lock(mutex);
    source() = std::move(s);
}

QDateTime toLocal(TimePoint t) {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(t.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms);
}

int microsWithinMilli(TimePoint t) {
    using namespace std::chrono;
    const auto us = duration_cast<microseconds>(t.time_since_epoch()).count();
    // The second remainder keeps times before 1970 in 0 to 999: -1 gives 999.
    return static_cast<int>(((us % 1000) + 1000) % 1000);
}

} // namespace molv::clock
