/*
 * Draws a rounded focus outline, either directly through a control's painter or by a separate
 * frame laid over a widget. The frame watches its target's events and shows, moves or hides itself
 * accordingly.
 */
#include "app/widgets/controls/focus_ring.h"

#include "app/widgets/controls/app_colors.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <algorithm>

namespace molv::focus_ring {

void paint(QPainter& painter, const QRectF& edge, qreal radius, const QColor& colour, qreal inset) {
    const QRectF ring = edge.adjusted(inset, inset, -inset, -inset);
    // Shrinking the radius by the inset keeps the corners concentric with the edge; it stops at 0
    // for square corners.
    const qreal ringRadius = std::max<qreal>(0, radius - inset);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, kWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(ring, ringRadius, ringRadius);
    painter.restore();
}

namespace {

// A sibling of the target, not a child, so it can reach beyond the target's edges.
class FocusRingFrame : public QWidget {
public:
    FocusRingFrame(QWidget* target, int margin) : QWidget(target->parentWidget()), target_(target), margin_(margin) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
        target->installEventFilter(this);
        // The frame belongs to the target's parent, so it must be removed when the target goes
        // first.
        connect(target, &QObject::destroyed, this, &QObject::deleteLater);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != target_) return false;
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show: follow(); break;
        case QEvent::FocusOut:
        case QEvent::Hide: hide(); break;
        default: break;
        }
        // Only observes: the target still gets each event.
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Half the pen width as inset keeps the whole stroke inside the frame.
        paint(p, QRectF(rect()), 4, AppColors::theme(), kWidth / 2);
    }

private:
    void follow() {
        // The geometry is in the parent's coordinates, so a target moved to another parent gets no
        // ring.
        if (!target_ || !target_->hasFocus() || !target_->isVisible() || target_->parentWidget() != parentWidget()) {
            hide();
            return;
        }
        setGeometry(target_->geometry().adjusted(-margin_, -margin_, margin_, margin_));
        show();
        raise();
    }
    QPointer<QWidget> target_;
    int margin_;
};

} // namespace

void follow(QWidget* target, int margin) {
    if (target && target->parentWidget()) new FocusRingFrame(target, margin);
}

} // namespace molv::focus_ring
