#include "platform/engine/steady_timer.h"

#include <QCoroSignal>
#include <algorithm>

namespace molv {
namespace {

constexpr qint64 kNsPerMs = 1'000'000;

} // namespace

SteadyTimer::SteadyTimer(QObject* parent) : QObject(parent) {
    // Re-armed by hand after each timeout, so that a late one never shortens the next interval.
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &SteadyTimer::fired);
}

void SteadyTimer::start() {
    since_.start();
    timer_.start(std::max(0, intervalMs_));
}

void SteadyTimer::start(int ms) {
    setInterval(ms);
    start();
}

void SteadyTimer::fired() {
    const qint64 leftNs = qint64{intervalMs_} * kNsPerMs - since_.nsecsElapsed();
    if (leftNs > 0) {
        timer_.start(static_cast<int>((leftNs + kNsPerMs - 1) / kNsPerMs));
        return;
    }
    if (!singleShot_) start();
    // Last: a receiver may stop or restart this timer.
    emit timeout();
}

QCoro::Task<void> pauseAtLeast(int ms) {
    SteadyTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await qCoro(&timer, &SteadyTimer::timeout);
}

void afterAtLeast(int ms, QObject* context, std::function<void()> action) {
    auto* timer = new SteadyTimer(context);
    timer->setSingleShot(true);
    QObject::connect(timer, &SteadyTimer::timeout, timer, [timer, action = std::move(action)] {
        timer->deleteLater();
        action();
    });
    timer->start(ms);
}

} // namespace molv
