// Timers and pauses that never end early. A Qt timer may fire before its time (a coarse one by up
// to 5% of its interval), and the console's pauses are minimums that a printer or a peer relies
// on: these measure their interval on the monotonic clock and wait out whatever is left of it.
#pragma once
#include "platform/engine/export.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

namespace molv {

class MOLV_ENGINE_EXPORT SteadyTimer : public QObject {
    Q_OBJECT
public:
    explicit SteadyTimer(QObject* parent = nullptr);

    void setInterval(int ms) { intervalMs_ = ms; }
    int interval() const { return intervalMs_; }
    void setSingleShot(bool singleShot) { singleShot_ = singleShot; }
    // The first timeout comes no sooner than the interval after the start, each later one no
    // sooner than the interval after the one before; 0 still waits for the next turn of the loop.
    void start();
    void start(int ms);
    void stop() { timer_.stop(); }
    bool isActive() const { return timer_.isActive(); }

signals:
    void timeout();

private:
    void fired();

    QTimer timer_;
    QElapsedTimer since_;
    int intervalMs_ = 0;
    bool singleShot_ = false;
};

// Completes no sooner than ms after the call.
MOLV_ENGINE_EXPORT QCoro::Task<void> pauseAtLeast(int ms);

// Runs action no sooner than ms from now, unless the context (an object of the calling thread) has
// gone by then.
MOLV_ENGINE_EXPORT void afterAtLeast(int ms, QObject* context, std::function<void()> action);

} // namespace molv
