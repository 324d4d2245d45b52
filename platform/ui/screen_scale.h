// Sizes stated against the 1920 x 1080 design, scaled to the window: a width w is
// w x window width / 1920, a height h is h x max(window height, 700) / 1080, a text size s is
// s x window width / 1920.
#pragma once
#include "platform/ui/export.h"

#include <QObject>
#include <QPointer>
#include <QSize>

class QWidget;

namespace molv {

class MOLV_UI_EXPORT ScreenScale : public QObject {
    Q_OBJECT
public:
    static ScreenScale& instance();

    static constexpr double designWidth = 1920.0;
    static constexpr double designHeight = 1080.0;
    static constexpr double minHeight = 700.0;
    // A platform may hand a window a size that is no real screen (a pending 640 x 480, a 1 x 1 frame
    // buffer, an unbounded virtual screen); the frame the sizes are scaled to stays within these.
    static constexpr double minWidth = 960.0;
    static constexpr double maxWidth = 4 * designWidth;
    static constexpr double maxHeight = 4 * designHeight;
    // The size used until a window with a real size is followed: the runner's window.
    static constexpr QSize initialSize{1280, 720};

    // The frame the sizes of a window of this size are scaled to; an empty or negative size gives
    // the initial size.
    static QSizeF frameFor(QSize window);

    // Follows the size of this window from now on. A window that was never shown nor resized has no
    // size of its own yet: the current size stays until its first real one.
    void attach(QWidget* window);
    void setWindowSize(QSize size);
    QSize windowSize() const { return size_; }

    double width(double w) const { return w * frame_.width() / designWidth; }
    double height(double h) const { return h * frame_.height() / designHeight; }
    double text(double s) const { return s * frame_.width() / designWidth; }
    // A fraction of the window width (the dialogs' and lists' "0.2 of the screen width").
    double fractionOfWidth(double f) const { return f * frame_.width(); }

signals:
    void resized(QSize size);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ScreenScale() = default;
    QSize size_ = initialSize;
    QSizeF frame_ = frameFor(initialSize);
    QPointer<QWidget> window_;
};

// Shorthands for ScreenScale::instance().
inline double sw(double w) {
    return ScreenScale::instance().width(w);
}
inline double sh(double h) {
    return ScreenScale::instance().height(h);
}
inline double ssp(double s) {
    return ScreenScale::instance().text(s);
}

} // namespace molv
