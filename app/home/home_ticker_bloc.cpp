/*
 * Renews the time held in the state by a repeating timer, which posts an event that the handler
 * turns into a new state.
 */
#include "app/home/home_ticker_bloc.h"

#include "platform/engine/settings.h"

#include <QTimer>

namespace molv {

// The state starts with the current time, so there is something to show before the first tick.
HomeTickerBloc::HomeTickerBloc(QObject* parent)
    : Bloc(HomeTickerState{QDateTime::currentDateTime()}, parent), timer_(new QTimer(this)) {
    on<HomeTickerEvent>([this](const HomeTickerEvent& e) { emitState(HomeTickerState{e.time}); });
    connect(timer_, &QTimer::timeout, this, [this] { add(HomeTickerEvent{QDateTime::currentDateTime()}); });
    timer_->start(Settings::instance().timeoutMs(QStringLiteral("home_ticker_interval"), 1000));
}

void HomeTickerBloc::close() {
    timer_->stop();
}

bool HomeTickerBloc::isRunning() const {
    return timer_->isActive();
}

} // namespace molv
