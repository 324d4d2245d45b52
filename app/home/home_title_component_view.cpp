/*
 * Draws the cells of the top band: a title, and a weight with its unit. A new reading goes in
 * through setReading, which stores it and asks for a repaint; the text is formatted again at each
 * painting.
 */
#include "app/home/home_title_component_view.h"

#include "app/widgets/controls/app_colors.h"
#include "app/widgets/controls/tap_area.h"
#include "platform/ui/screen_scale.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace molv {

QString formatWeightText(double weight) {
    // Zeros at the end are kept: 0.5 gives "0.500".
    return QString::asprintf("%.03f", std::isfinite(weight) ? weight : 0.0);
}

HomeComponentTitle::HomeComponentTitle(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {}

void HomeComponentTitle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintCentredText(p, rect(), Qt::black, text_, 23, Qt::white);
}

HomeTitleComponentView::HomeTitleComponentView(double weight, QString unit, QWidget* parent)
    : QWidget(parent), weight_(weight), unit_(std::move(unit)) {}

void HomeTitleComponentView::setReading(double weight, QString unit) {
    weight_ = weight;
    unit_ = std::move(unit);
    // Counts every call, also one that brings the same numbers.
    ++rebuilds_;
    update();
}

void HomeTitleComponentView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(rect(), AppColors::theme());
    QFont big = p.font();
    big.setPixelSize(weightTextSize);
    QFont small = p.font();
    small.setPixelSize(std::max(1, qRound(ssp(unitTextSize))));
    const QString number = weightText();
    const QFontMetricsF bigMetrics(big), smallMetrics(small);
    // Both texts share the baseline of the number, centred in the cell, the unit at the right edge.
    const double right = width() - sw(12);
    // With height 100, ascent 60 and descent 20 the baseline is at 70, so the text runs from 10 to
    // 90 and leaves 10 above and below.
    const double baseline = (height() + bigMetrics.ascent() - bigMetrics.descent()) / 2;
    const double unitWidth = smallMetrics.horizontalAdvance(unit_);
    p.setPen(Qt::white);
    p.setFont(small);
    p.drawText(QPointF(right - unitWidth, baseline), unit_);
    p.setFont(big);
    // The number ends where the unit begins; an empty unit has no width, and the number then moves
    // up to the right margin.
    p.drawText(QPointF(right - unitWidth - bigMetrics.horizontalAdvance(number), baseline), number);
}

} // namespace molv
