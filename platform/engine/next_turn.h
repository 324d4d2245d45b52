// Runs an action once in the next turn of the event loop, however often it is asked before then:
// several changes in one turn (a chain of bindings, a control that reports from inside its own
// handler) cost one redraw, made after that handler has returned. Owned by the object whose
// action it runs; a request that the owner's end overtakes is dropped with it.
#pragma once
#include <QObject>
#include <QTimer>
#include <functional>
#include <utility>

namespace molv {

class NextTurn {
public:
    NextTurn(QObject* owner, std::function<void()> action) : owner_(owner), action_(std::move(action)) {}
    NextTurn(const NextTurn&) = delete;
    NextTurn& operator=(const NextTurn&) = delete;

    void request() {
        if (pending_) return;
        pending_ = true;
        QTimer::singleShot(0, owner_, [this] {
            if (!pending_) return;
            pending_ = false;
            action_();
        });
    }
    // The action ran meanwhile by other means: the pending request is dropped.
    void cancel() { pending_ = false; }

private:
    QObject* owner_;
    std::function<void()> action_;
    bool pending_ = false;
};

} // namespace molv
