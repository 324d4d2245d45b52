#include "app/widgets/controls/tap_area.h"

#include "platform/ui/screen_scale.h"

#include <QMouseEvent>
#include <QPainter>

namespace molv {

void TapArea::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
}

void TapArea::mouseReleaseEvent(QMouseEvent* event) {
    const bool tap = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (tap) emit tapped();
}

void paintCentredText(QPainter& painter, const QRect& area, const QColor& background, const QString& text,
                      double textSize, const QColor& color) {
    painter.fillRect(area, background);
    QFont font = painter.font();
    font.setPixelSize(std::max(1, qRound(ssp(textSize))));
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(area, Qt::AlignCenter, text);
}

} // namespace molv
