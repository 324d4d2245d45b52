// Rebuilds one part of a screen from a state component, only when its own part of the state
// changed: `when` compares the previous state with the new one.
#pragma once
#include "platform/ui/bloc.h"

#include <functional>
#include <memory>

namespace molv {

template <typename State>
void followState(Bloc<State>* bloc, QObject* receiver, std::function<bool(const State&, const State&)> when,
                 std::function<void(const State&)> build) {
    auto previous = std::make_shared<State>(bloc->state());
    QObject::connect(bloc, &BlocBase::stateChanged, receiver, [bloc, previous, when, build] {
        const State next = bloc->state();
        if (when(*previous, next)) build(next);
        *previous = next;
    });
}

} // namespace molv
