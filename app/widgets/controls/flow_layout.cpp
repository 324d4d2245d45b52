/*
 * Wraps items into lines from left to right. One routine, arrange, serves both for measuring the
 * height at a given width and for placing the items, so the two cannot disagree. Empty items, such
 * as hidden widgets, take no room.
 */
#include "app/widgets/controls/flow_layout.h"

#include <QWidget>
#include <algorithm>

namespace molv {

FlowLayout::FlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent), horizontalSpacing_(horizontalSpacing), verticalSpacing_(verticalSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    // The layout owns its items; takeAt hands one over to the caller, who must then delete it.
    qDeleteAll(items_);
}

void FlowLayout::addItem(QLayoutItem* item) {
    items_.append(item);
}

QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size()) return nullptr;
    return items_.takeAt(index);
}

int FlowLayout::heightForWidth(int width) const {
    return arrange(QRect(0, 0, width, 0), false);
}

// The preferred size is that of all shown items on a single line, with spacing only between them.
QSize FlowLayout::sizeHint() const {
    const QMargins m = contentsMargins();
    int width = 0, height = 0, shown = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        const QSize hint = item->sizeHint();
        width += hint.width() + (shown++ ? horizontalSpacing_ : 0);
        height = std::max(height, hint.height());
    }
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

QSize FlowLayout::minimumSize() const {
    const QMargins m = contentsMargins();
    QSize widest;
    for (QLayoutItem* item : items_)
        if (!item->isEmpty()) widest = widest.expandedTo(item->minimumSize());
    return {widest.width() + m.left() + m.right(), widest.height() + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.left(), y = area.top(), lineHeight = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        const QSize hint = item->sizeHint();
        // QRect::right() is left + width - 1, hence the + 1: in an area 100 wide, an item 40 wide
        // at x 60 still fits. The first item of a line never wraps, however wide it is, so no
        // empty line arises.
        if (x > area.left() && x + hint.width() > area.right() + 1) {
            x = area.left();
            y += lineHeight + verticalSpacing_;
            lineHeight = 0;
        }
        if (apply) item->setGeometry(QRect(QPoint(x, y), QSize(std::min(hint.width(), area.width()), hint.height())));
        x += hint.width() + horizontalSpacing_;
        lineHeight = std::max(lineHeight, hint.height());
    }
    const QMargins m = contentsMargins();
    // y is relative to the rect, so its top is taken off before the margins are added back.
    return y + lineHeight - area.top() + m.top() + m.bottom();
}

} // namespace molv
