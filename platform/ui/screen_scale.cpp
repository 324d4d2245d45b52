#include "platform/ui/screen_scale.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>

namespace molv {

ScreenScale& ScreenScale::instance() {
    static ScreenScale s;
    return s;
}

QSizeF ScreenScale::frameFor(QSize window) {
    if (window.width() <= 0 || window.height() <= 0) window = initialSize;
    return {std::clamp<double>(window.width(), minWidth, maxWidth),
            std::clamp<double>(window.height(), minHeight, maxHeight)};
}

void ScreenScale::attach(QWidget* window) {
    if (window_) window_->removeEventFilter(this);
    window_ = window;
    if (!window) return;
    window->installEventFilter(this);
    // An unshown top-level widget reports Qt's placeholder 640 x 480: pages built from it would keep
    // texts a third too small once the window gets its real size.
    if (window->isVisible() || window->testAttribute(Qt::WA_Resized)) setWindowSize(window->size());
}

void ScreenScale::setWindowSize(QSize size) {
    if (size == size_ || size.width() <= 0 || size.height() <= 0) return;
    size_ = size;
    frame_ = frameFor(size);
    emit resized(size);
}

bool ScreenScale::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Resize) setWindowSize(window_->size());
    return QObject::eventFilter(watched, event);
}

} // namespace molv
