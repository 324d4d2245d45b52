#include "app/widgets/controls/info_list_delegate.h"

#include "app/widgets/controls/info_list_model.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

namespace molv {

namespace {
struct CellText {
    QString text;
    QFont font;
    int flags = 0;
};

CellText cellText(const QStyleOptionViewItem& option, const QModelIndex& index) {
    CellText cell;
    cell.text = index.data(Qt::DisplayRole).toString();
    const QVariant font = index.data(Qt::FontRole);
    cell.font = font.isValid() ? font.value<QFont>() : option.font;
    const auto align = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
    // As a label lays its text out: mirrored for right-to-left text.
    cell.flags = int(QStyle::visualAlignment(cell.text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight, align));
    return cell;
}
} // namespace

QRect InfoListDelegate::textRect(const QRect& cell, int column) {
    return column == InfoListModel::MessageColumn ? cell.adjusted(kGap, 0, 0, 0) : cell;
}

void InfoListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const CellText cell = cellText(option, index);
    if (cell.text.isEmpty()) return;
    const QRect text = textRect(option.rect, index.column());
    // Cut where a label of this text would end: a glyph that reaches past its text's bounds (the
    // left edge of a "T") is cut as it was; the labels' column is as wide as the column, a message
    // as wide as its text.
    const QSize own = sizeHint(option, index);
    const bool message = index.column() == InfoListModel::MessageColumn;
    const QRect clip(text.topLeft(), QSize(message ? own.width() - kGap : text.width(), own.height()));
    painter->save();
    painter->setClipRect(clip, Qt::IntersectClip);
    painter->setFont(cell.font);
    painter->setPen(index.data(Qt::ForegroundRole).value<QColor>());
    painter->drawText(text, cell.flags, cell.text);
    painter->restore();
}

QSize InfoListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const CellText cell = cellText(option, index);
    const QRect bounds = QFontMetrics(cell.font).boundingRect(0, 0, 2000, 2000, cell.flags, cell.text);
    const int gap = index.column() == InfoListModel::MessageColumn ? kGap : 0;
    return {bounds.width() + gap, std::max(kMinRowHeight, bounds.height())};
}

} // namespace molv
