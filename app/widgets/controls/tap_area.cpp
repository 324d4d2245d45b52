/*
 * Turns mouse and key events into one tapped signal and draws the focus ring. A left press arms
 * the widget and its release decides; a key fires at once on the press and leaves the armed flag
 * alone. The ring's colour and radius are only stored, for the next paint.
 */
#include "app/widgets/controls/tap_area.h"

#include "app/widgets/controls/focus_ring.h"
#include "platform/ui/screen_scale.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace molv {

void TapArea::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
}

void TapArea::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the widget that got the press, even when the pointer has left it, so
    // dragging off before letting go cancels the tap.
    const bool tap = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (tap) emit tapped();
}

void TapArea::setFocusRing(const QColor& color, double radius) {
    ringColor_ = color;
    ringRadius_ = radius;
    update();
}

void TapArea::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // The keypad's Enter carries the keypad modifier, so that one is masked out; Space with Ctrl
    // goes on to the base class.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && !event->isAutoRepeat() &&
        (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select)) {
        emit tapped();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TapArea::paintEvent(QPaintEvent*) {
    if (!hasFocus()) return;
    QPainter p(this);
    focus_ring::paint(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), ringRadius_, ringColor_);
}

void paintCentredText(QPainter& painter, const QRect& area, const QColor& background, const QString& text,
                      double textSize, const QColor& color) {
    painter.fillRect(area, background);
    QFont font = painter.font();
    // setPixelSize needs a value above 0, hence the floor of 1.
    font.setPixelSize(std::max(1, qRound(ssp(textSize))));
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(area, Qt::AlignCenter, text);
}

} // namespace molv
