// Draws a line of the operation log: the time, a gap 10 wide, then the user and the content, in
// one line cut with an ellipsis at the view's edge. Every line has the same height, so the view
// lays out only the lines it shows.
#pragma once
#include <QStyledItemDelegate>

namespace molv {

class LogsRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kGap = 10;

    using QStyledItemDelegate::QStyledItemDelegate;

    // Where the time and the text of a line in `line` are drawn; no time gives the text all of it.
    static QRect timeRect(const QRect& line, const QString& time, const QFont& font);
    static QRect entryRect(const QRect& line, const QString& time, const QFont& font);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace molv
