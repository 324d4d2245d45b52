// The login's system mode: one state, `shop`, that nothing changes.
#pragma once
#include "platform/core/bloc.h"

#include <QString>

namespace molv {

enum class LoginSystemMode { shop };
QString toString(LoginSystemMode mode);

// With shop as the only mode named, states holding it compare equal.
struct ModeState {
    LoginSystemMode mode = LoginSystemMode::shop;
    bool operator==(const ModeState&) const = default;
};
using ModeInitial = ModeState;

struct ModeStatusChangeEvent {
    LoginSystemMode mode = LoginSystemMode::shop;
    bool operator==(const ModeStatusChangeEvent&) const = default;
};
using ModeEvent = ModeStatusChangeEvent;

class ModeBloc : public Bloc<ModeState> {
    Q_OBJECT
public:
    // Starts in the initial state and registers no event handler here, so the mode stays at shop.
    explicit ModeBloc(QObject* parent = nullptr) : Bloc<ModeState>(ModeInitial{}, parent) {}
};

} // namespace molv
