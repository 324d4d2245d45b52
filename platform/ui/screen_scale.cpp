#include "platform/ui/screen_scale.h"

#include <QEvent>
#include <QWidget>

namespace molv {

ScreenScale& ScreenScale::instance() {
    static ScreenScale s;
    return s;
}

void ScreenScale::attach(QWidget* window) {
    if (window_) window_->removeEventFilter(this);
    window_ = window;
    if (!window) return;
    window->installEventFilter(this);
    setWindowSize(window->size());
}

void ScreenScale::setWindowSize(QSize size) {
    if (size == size_ || size.isEmpty()) return;
    size_ = size;
    emit resized(size);
}

bool ScreenScale::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Resize) setWindowSize(window_->size());
    return QObject::eventFilter(watched, event);
}

} // namespace molv
