// The ring that shows where the keyboard is: drawn by the controls that paint themselves, and laid
// over the ones that the style paints (a check box), in the theme's colour unless a control's own
// ink stands out more from its ground.
#pragma once
#include <QColor>
#include <QRectF>

class QPainter;
class QWidget;

namespace molv::focus_ring {

inline constexpr qreal kWidth = 2;
inline constexpr qreal kInset = 3;

// A ring of kWidth `inset` inside the edge, its corners following the edge's radius.
void paint(QPainter& painter, const QRectF& edge, qreal radius, const QColor& colour, qreal inset = kInset);

// Shows a ring `margin` outside the target while it has the focus: a frame of its own over the
// target's parent that takes no mouse and follows the target's place.
void follow(QWidget* target, int margin = 4);

} // namespace molv::focus_ring
