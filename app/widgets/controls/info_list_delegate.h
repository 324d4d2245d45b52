// Paints a result list's cells the way a plain-text label paints its text (no cell padding, no
// eliding, no hover or selection look) and sizes them the same way, so that the list looks as its
// rows of labels did. The message column keeps a gap on its left.
#pragma once
#include <QAbstractItemDelegate>

namespace molv {

class InfoListDelegate : public QAbstractItemDelegate {
    Q_OBJECT
public:
    // Between the label column and the messages.
    static constexpr int kGap = 20;
    // A row's least height: line height 1.5 of the 14 text size.
    static constexpr int kMinRowHeight = 21;

    using QAbstractItemDelegate::QAbstractItemDelegate;

    // Where a cell of the given column and rectangle draws its text.
    static QRect textRect(const QRect& cell, int column);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace molv
