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

    // Follows the size of this window from now on.
    void attach(QWidget* window);
    void setWindowSize(QSize size);
    QSize windowSize() const { return size_; }

    double width(double w) const { return w * size_.width() / designWidth; }
    double height(double h) const { return h * std::max<double>(size_.height(), minHeight) / designHeight; }
    double text(double s) const { return s * size_.width() / designWidth; }
    // A fraction of the window width (the dialogs' and lists' "0.2 of the screen width").
    double fractionOfWidth(double f) const { return f * size_.width(); }

signals:
    void resized(QSize size);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ScreenScale() = default;
    QSize size_{1280, 720};
    QPointer<QWidget> window_;
};

// Shorthands for ScreenScale::instance().
inline double sw(double w) { return ScreenScale::instance().width(w); }
inline double sh(double h) { return ScreenScale::instance().height(h); }
inline double ssp(double s) { return ScreenScale::instance().text(s); }

} // namespace molv
