// The till's state component: key taps, scale readings and published search options go in.
#pragma once
#include "app/home/home_state.h"
#include "platform/core/bloc.h"

namespace molv {

class HomeBloc : public Bloc<HomeState> {
    Q_OBJECT
public:
    // Starts from the initial state and follows the scale's readings and the search options.
    explicit HomeBloc(QObject* parent = nullptr);
    ~HomeBloc() override;

    // Stops following the scale and the options; later readings change nothing.
    void close();
    bool isClosed() const { return closed_; }

private:
    QMetaObject::Connection weightSubscription_;
    QMetaObject::Connection optionsSubscription_;
    bool closed_ = false;
};

} // namespace molv
