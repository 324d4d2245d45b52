// The wall clock behind one seam, so that tests can place the logs on chosen days.
#pragma once
#include <QDateTime>
#include <chrono>
#include <functional>

namespace molv::clock {

using TimePoint = std::chrono::system_clock::time_point;

TimePoint now();
// An empty function restores the real clock.
void setForTests(std::function<TimePoint()> source);

// Local date and time of a time point (to the millisecond) and its sub-millisecond microseconds.
QDateTime toLocal(TimePoint t);
int microsWithinMilli(TimePoint t);

} // namespace molv::clock
