/*
 * Paints a line from the model's roles: the time at its measured width, then the entry in what
 * remains up to the right edge. The height comes from the font alone, so rows with the same font
 * are equally high.
 */
#include "app/system_setting/logs/logs_row_delegate.h"

#include "app/system_setting/logs/logs_list_model.h"

#include <QFontMetrics>
#include <QPainter>

namespace molv {

namespace {
QFont fontOf(const QStyleOptionViewItem& option, const QModelIndex& index) {
    // Painting and the size hint both choose the font here, so they measure with the same one.
    const QVariant font = index.data(Qt::FontRole);
    return font.isValid() ? font.value<QFont>() : option.font;
}
} // namespace

QRect LogsRowDelegate::timeRect(const QRect& line, const QString& time, const QFont& font) {
    if (time.isEmpty()) return {line.topLeft(), QSize(0, line.height())};
    return {line.topLeft(), QSize(QFontMetrics(font).horizontalAdvance(time), line.height())};
}

QRect LogsRowDelegate::entryRect(const QRect& line, const QString& time, const QFont& font) {
    const QRect shown = timeRect(line, time, font);
    // QRect's right() is the last pixel inside, hence the + 1: a time 60 wide at x = 0 ends at 59,
    // and the entry starts at 70.
    const int left = time.isEmpty() ? line.left() : shown.right() + 1 + kGap;
    return {QPoint(left, line.top()), QPoint(line.right(), line.bottom())};
}

void LogsRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QFont font = fontOf(option, index);
    const QString time = index.data(LogsListModel::TimeRole).toString();
    const QString entry = index.data(LogsListModel::EntryRole).toString();
    const QRect entryArea = entryRect(option.rect, time, font);
    // The view's painter is shared between rows, so the font and pen set here must not outlast
    // this one.
    painter->save();
    painter->setFont(font);
    painter->setPen(index.data(Qt::ForegroundRole).value<QColor>());
    // Plain text: a stored entry is drawn as its characters, never read as markup.
    if (!time.isEmpty()) painter->drawText(timeRect(option.rect, time, font), Qt::AlignLeft | Qt::AlignVCenter, time);
    painter->drawText(entryArea, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(font).elidedText(entry, Qt::ElideRight, entryArea.width()));
    painter->restore();
}

QSize LogsRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Line height 1.5 of the text size, whatever the line holds.
    const QFont font = fontOf(option, index);
    const QFontMetrics metrics(font);
    // The fraction is dropped: a font 21 high gives 31.
    return {metrics.averageCharWidth(), int(metrics.height() * 1.5)};
}

} // namespace molv
