// The one mark of where the keyboard is on the screens' own controls: a ring two wide, drawn in a
// colour that stands out from the ground it lies on (the label's own colour serves well).
#pragma once
#include <QColor>
#include <QRectF>

class QPainter;

namespace molv::focus_ring {

inline constexpr double kInset = 3;

// Draws the ring `inset` inside `edge`, its corners following the edge's `radius`.
void paint(QPainter& painter, const QRectF& edge, double radius, const QColor& color, double inset = kInset);

} // namespace molv::focus_ring
