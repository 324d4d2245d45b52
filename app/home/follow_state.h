// Rebuilds one part of a screen from a state component, only when its own part of the state
// changed: `when` compares the previous state with the new one.
#pragma once
#include "platform/core/bloc.h"

#include <functional>
#include <memory>

namespace molv {

template <typename State>
void followState(Bloc<State>* bloc, QObject* receiver, std::function<bool(const State&, const State&)> when,
                 std::function<void(const State&)> build) {
    auto previous = std::make_shared<State>(bloc->state());
    QObject::connect(bloc, &BlocBase::stateChanged, receiver, [bloc, previous, when, build] {
        // A copy: build() may move the bloc on, and the next round compares with what was built.
        const State next = bloc->state(); // NOLINT(performance-unnecessary-copy-initialization)
        if (when(*previous, next)) build(next);
        *previous = next;
    });
}

} // namespace molv
