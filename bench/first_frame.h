// The moment a shown top-level widget is on screen, found the same way in both programs of the
// start-up bench: its window's first expose paints the widgets into the backing store and flushes
// it within that one delivery, and the callback runs from the next pass of the event loop, after
// that frame. Qt alone, so that the bare reference program uses it too.
#pragma once
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <utility>

namespace molv::bench {

class FirstFrame : public QObject {
public:
    // `window` is shown already: the expose comes later, from the event loop.
    static void onShown(QWidget* window, std::function<void()> shown) {
        window->windowHandle()->installEventFilter(new FirstFrame(window, std::move(shown)));
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && !done_ && static_cast<QWindow*>(watched)->isExposed()) {
            done_ = true;
            QTimer::singleShot(0, this, [this] { shown_(); });
        }
        return false;
    }

private:
    FirstFrame(QWidget* window, std::function<void()> shown) : QObject(window), shown_(std::move(shown)) {}

    std::function<void()> shown_;
    bool done_ = false;
};

} // namespace molv::bench
