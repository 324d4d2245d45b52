// The shell's parameter-type state component. It is provided to every page below the shell; its
// one event has a handler, but no screen sends it, so it stays in its initial state.
#pragma once
#include "platform/core/bloc.h"

#include <QString>

namespace molv {

enum class ParameterSetType { port };

// "ParameterSetType." followed by the member's name.
QString toString(ParameterSetType type);

struct ParameterTypeState {
    ParameterSetType type = ParameterSetType::port;
    int index = 0;
    bool operator==(const ParameterTypeState&) const = default;
};

struct ParameterTypeInitial : ParameterTypeState {};

struct ParameterTypeEvent {};

struct ParameterTypeChangeEvent : ParameterTypeEvent {
    ParameterSetType type = ParameterSetType::port;
    int index = 0;
};

class ParameterTypeBloc : public Bloc<ParameterTypeState> {
    Q_OBJECT
public:
    explicit ParameterTypeBloc(QObject* parent = nullptr);
    // Ends the component with its owner (the shell).
    void close();
    bool isClosed() const { return closed_; }

private:
    bool closed_ = false;
};

} // namespace molv
