/*
 * Sizes a scroll area from its content, so the surrounding layout gives it enough width and is
 * asked again when the content's own layout changes. Both hints are empty while no content widget
 * is set.
 */
#include "app/widgets/controls/column_scroll.h"

#include <QEvent>
#include <QScrollBar>
#include <algorithm>

namespace molv {

ColumnScroll::ColumnScroll(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QSize ColumnScroll::sizeHint() const {
    if (!widget()) return {};
    return widget()->sizeHint().expandedTo(widget()->minimumSizeHint()) +
           QSize(verticalScrollBar()->sizeHint().width(), 0);
}

QSize ColumnScroll::minimumSizeHint() const {
    if (!widget()) return {};
    // Content shorter than four text lines lowers this floor to its own height.
    return {widget()->minimumSizeHint().width() + verticalScrollBar()->sizeHint().width(),
            std::min(sizeHint().height(), 4 * fontMetrics().height())};
}

bool ColumnScroll::event(QEvent* event) {
    // The content's rows changed (a choice, a polish, a language): the layout around asks again.
    if (event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::event(event);
}

} // namespace molv
