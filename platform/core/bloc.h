// Event-driven state components: events go in, states come out. A component registers one handler
// per event type in its constructor; an event without a handler changes nothing. A new state goes
// out only when it differs from the current one, except that the first emission always goes out.
#pragma once
#include "platform/core/export.h"

#include <QObject>
#include <functional>
#include <typeindex>
#include <unordered_map>
#include <utility>

namespace molv {

class MOLV_CORE_EXPORT BlocBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // The state changed; read it with state().
    void stateChanged();
};

template <typename State>
class Bloc : public BlocBase {
public:
    explicit Bloc(State initial, QObject* parent = nullptr) : BlocBase(parent), state_(std::move(initial)) {}

    const State& state() const { return state_; }

    template <typename Event>
    void add(const Event& event) {
        auto it = handlers_.find(std::type_index(typeid(Event)));
        if (it != handlers_.end()) it->second(&event);
    }

protected:
    template <typename Event>
    void on(std::function<void(const Event&)> handler) {
        handlers_[std::type_index(typeid(Event))] = [handler = std::move(handler)](const void* e) {
            handler(*static_cast<const Event*>(e));
        };
    }

    void emitState(State next) {
        if (emitted_ && next == state_) return;
        emitted_ = true;
        state_ = std::move(next);
        emit stateChanged();
    }

private:
    State state_;
    bool emitted_ = false;
    std::unordered_map<std::type_index, std::function<void(const void*)>> handlers_;
};

} // namespace molv
