/*
 * Paints a column of short dashes whose number and spacing are recomputed from the widget's height
 * at each paint.
 */
#include "app/widgets/controls/dotted_line.h"

#include <QPainter>
#include <cmath>

namespace molv {

DottedLine::DottedLine(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

int DottedLine::dashCount(double height) {
    return height < 8 ? 0 : int(std::floor(height / 8));
}

QList<QRectF> DottedLine::dashes(double height) {
    const int n = dashCount(height);
    QList<QRectF> out;
    // There is one gap more than dashes: height 80 gives 10 dashes and gaps of 40 / 11, about
    // 3.64.
    const double gap = (height - 4.0 * n) / (n + 1);
    for (int i = 0; i < n; ++i) out.append(QRectF(5, gap + i * (4 + gap), 1, 4));
    return out;
}

void DottedLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    for (const QRectF& r : dashes(height())) p.fillRect(r, QColor(0, 0, 0, 31));
}

} // namespace molv
