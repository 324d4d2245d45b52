#include "app/widgets/controls/focus_ring.h"

#include <QPainter>
#include <algorithm>

namespace molv::focus_ring {

void paint(QPainter& painter, const QRectF& edge, double radius, const QColor& color, double inset) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = edge.adjusted(inset, inset, -inset, -inset);
    const double ringRadius = std::max(0.0, radius - inset);
    painter.setPen(QPen(color, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(ring, ringRadius, ringRadius);
    painter.restore();
}

} // namespace molv::focus_ring
