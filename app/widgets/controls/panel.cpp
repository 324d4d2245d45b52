/*
 * Paints a frame and a title round one child. The constructor fixes the scaled outer margins, and
 * both the layout and frameRect use them, so the child stays 30 inside the frame. Painting goes
 * from ground to border to title, each over the last.
 */
#include "app/widgets/controls/panel.h"

#include "app/widgets/controls/app_style.h"
#include "platform/ui/screen_scale.h"

#include <QPainter>
#include <QVBoxLayout>

namespace molv {

Panel::Panel(const QString& title, QWidget* child, bool highlight, QWidget* parent)
    : QWidget(parent), title_(title), child_(child), highlight_(highlight), marginTop_(qRound(sh(15))),
      marginBottom_(qRound(sh(25))) {
    setFont(app_style::font(14));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, marginTop_ + 30, 30, marginBottom_ + 30);
    if (child_) layout->addWidget(child_);
}

QRectF Panel::frameRect() const {
    // The half pixel centres a 1-wide line on whole pixels: a width of 200 gives a frame from 0.5
    // to 199.5.
    return QRectF(0.5, marginTop_ + 0.5, width() - 1.0, height() - marginTop_ - marginBottom_ - 1.0);
}

void Panel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor border = highlight_ ? QColor::fromRgba(0xFF243154u) : QColor::fromRgba(0xFFE2E2E2u);
    const QColor fill = highlight_ ? app_style::lightBlueGround() : QColor(255, 255, 255, 61);
    p.fillRect(frameRect(), fill);
    p.setPen(QPen(border, highlight_ ? 0.09 : 1.0));
    p.drawRect(frameRect());
    if (title_.isEmpty()) return;
    // The title's ground interrupts the border line.
    const QFontMetrics fm(font());
    // Starts above the border, at 6 against the margin's 15 before scaling; the extra 10 leaves 5
    // on each side of the centred text.
    const QRect titleRect(qRound(sw(15)), qRound(sh(6)), fm.horizontalAdvance(title_) + 10, fm.height());
    p.fillRect(titleRect, highlight_ ? app_style::lightBlueGround() : QColor(Qt::white));
    p.setPen(app_style::titleBlue());
    p.setFont(font());
    p.drawText(titleRect, Qt::AlignCenter, title_);
}

} // namespace molv
