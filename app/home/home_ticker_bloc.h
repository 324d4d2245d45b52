// The till's clock: a state with the local time, renewed by a one-second timer until closed.
#pragma once
#include "platform/core/bloc.h"

#include <QDateTime>

class QTimer;

namespace molv {

struct HomeTickerState {
    QDateTime time;
    bool operator==(const HomeTickerState& other) const = default;
};

struct HomeTickerEvent {
    QDateTime time;
};

class HomeTickerBloc : public Bloc<HomeTickerState> {
    Q_OBJECT
public:
    // Ticks every "home_ticker_interval" (1000 ms).
    explicit HomeTickerBloc(QObject* parent = nullptr);
    // Stops the timer.
    void close();
    bool isRunning() const;

private:
    QTimer* timer_;
};

} // namespace molv
