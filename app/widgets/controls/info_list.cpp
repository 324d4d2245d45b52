/*
 * Builds blocks of result text whose sizes are worked out once, in the constructor. The rows move
 * into an InfoListModel; the label width comes from the font's metrics, the message widths and the
 * heights of broken lines from the delegate's size hints, and their sums become the view's fixed
 * size. InfoGroup stacks an InfoList under a name for each group. Empty input builds no table,
 * only a blank line of text, so the view stays null.
 */
#include "app/widgets/controls/info_list.h"

#include "app/widgets/controls/app_style.h"
#include "app/widgets/controls/info_list_delegate.h"
#include "app/widgets/controls/info_list_model.h"
#include "app/widgets/controls/plain_text.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

namespace molv {

namespace {
// Gives group names and the blank line the font, colour and least height of the table's rows.
QLabel* resultLabel(const QString& text, QWidget* parent) {
    QLabel* label = plain_text::label(text, parent);
    label->setFont(info_list::resultFont());
    app_style::setTextColor(label, app_style::resultText());
    label->setMinimumHeight(InfoListDelegate::kMinRowHeight);
    return label;
}

// The minimum height set by resultLabel() lets an empty result still take up one row.
QLabel* emptyText(QWidget* parent) {
    return resultLabel(QString(), parent);
}
} // namespace

// The model's FontRole and the measurements below share this font; measuring with another would
// cut the text or leave it off its column.
QFont info_list::resultFont() {
    return app_style::font(14);
}

// Works in fractions of a pixel and leaves the rounding to the caller: labels 35.2 and 48.6 wide
// give 68.6, which the constructor rounds up to 69.
double info_list::getLabelMaxWidth(const QList<InfoItem>& rows, const QFont& font) {
    const QFontMetricsF fm(font);
    double widest = 0;
    for (const auto& row : rows) widest = std::max(widest, fm.horizontalAdvance(row.sn));
    return widest + InfoListDelegate::kGap;
}

// The items are moved away here, so the body reads them back through the model.
InfoList::InfoList(QList<InfoItem> items, QWidget* parent)
    : QWidget(parent), model_(new InfoListModel(std::move(items), this)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Returning here leaves view_ null and labelWidth_ at 0; code that uses view() has to allow
    // for that.
    if (model_->items().isEmpty()) {
        outer->addWidget(emptyText(this), 0, Qt::AlignCenter);
        return;
    }
    labelWidth_ = int(std::ceil(info_list::getLabelMaxWidth(model_->items(), info_list::resultFont())));
    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("infoListRows"));
    view_->setModel(model_);
    auto* delegate = new InfoListDelegate(view_);
    view_->setItemDelegate(delegate);
    // A still block of text: no selection, focus, grid, headers, frame, scrolling or own background.
    view_->setSelectionMode(QAbstractItemView::NoSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setFocusPolicy(Qt::NoFocus);
    view_->setShowGrid(false);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->viewport()->setAutoFillBackground(false);
    for (QHeaderView* header : {view_->horizontalHeader(), view_->verticalHeader()}) {
        header->hide();
        // With a minimum of 0 the headers put no floor of their own under the sizes set below.
        header->setMinimumSectionSize(0);
    }
    // The label column is as wide as the widest label; the message column as its widest message.
    // A connect's list has thousands of rows but a handful of messages, and a text of one line is
    // as high as any other: only a message not met before and a text with a line break are laid
    // out, so the list is quick to build whatever its length.
    const QStyleOptionViewItem option;
    // Measured in the same 2000 by 2000 box as the delegate's size hint, so a row without a line
    // break gets the height the delegate would ask for: a measured 19 becomes 21, a measured 24
    // stays.
    const int oneLine = std::max(int(InfoListDelegate::kMinRowHeight),
                                 QFontMetrics(info_list::resultFont())
                                     .boundingRect(0, 0, 2000, 2000, Qt::AlignLeft, QStringLiteral("Ag"))
                                     .height());
    // Covers the rows that get no height of their own in the loop.
    view_->verticalHeader()->setDefaultSectionSize(oneLine);
    const auto breaksLine = [](const QString& text) {
        return text.contains(u'\n') || text.contains(QChar::LineSeparator) || text.contains(QChar::ParagraphSeparator);
    };
    QHash<QString, int> messageWidths;
    int messageWidth = 0;
    int height = 0;
    for (int row = 0; row < model_->rowCount(); ++row) {
        const InfoItem& item = model_->items()[row];
        const QModelIndex message = model_->index(row, InfoListModel::MessageColumn);
        // The width found for a message already holds the delegate's gap: a text of 80 is stored
        // as 100.
        auto known = messageWidths.constFind(item.msg);
        if (known == messageWidths.constEnd())
            known = messageWidths.insert(item.msg, delegate->sizeHint(option, message).width());
        messageWidth = std::max(messageWidth, *known);
        int rowHeight = oneLine;
        // Both cells are measured because either may be the taller. The same number goes to the
        // view and into the sum, which keeps the two in step: rows of 21, 42 and 21 add up to 84.
        if (breaksLine(item.sn) || breaksLine(item.msg)) {
            const QModelIndex label = model_->index(row, InfoListModel::LabelColumn);
            rowHeight =
                std::max(delegate->sizeHint(option, label).height(), delegate->sizeHint(option, message).height());
            view_->setRowHeight(row, rowHeight);
        }
        height += rowHeight;
    }
    view_->setColumnWidth(InfoListModel::LabelColumn, labelWidth_);
    view_->setColumnWidth(InfoListModel::MessageColumn, messageWidth);
    // With the scroll bars off, a row or column beyond this size could not be reached, so the size
    // must equal the sums of what was set above.
    view_->setFixedSize(labelWidth_ + messageWidth, height);
    outer->addWidget(view_, 0, Qt::AlignCenter);
}

const QList<InfoItem>& InfoList::items() const {
    return model_->items();
}

QRect InfoList::textRect(int row, int column) const {
    // An empty list has no view and yields a null rectangle.
    if (!view_) return {};
    const QRect cell = view_->visualRect(model_->index(row, column));
    // visualRect() answers in the viewport's coordinates; the shift turns them into this widget's.
    return InfoListDelegate::textRect(cell, column).translated(view_->viewport()->mapTo(this, QPoint(0, 0)));
}

InfoGroup::InfoGroup(QList<InfoGroupItem> groups, QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (groups.isEmpty()) {
        outer->addWidget(emptyText(this), 0, Qt::AlignCenter);
        return;
    }
    // One inner widget holds all the groups, so they are centred together while names and lists
    // share a left edge.
    auto* block = new QWidget(this);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const auto& group : groups) {
        QLabel* name = resultLabel(group.name, block);
        column->addWidget(name, 0, Qt::AlignLeft);
        column->addSpacing(10);
        auto* list = new InfoList(group.items, block);
        column->addWidget(list, 0, Qt::AlignLeft);
        // Both lists grow together: names_[i] is the heading of lists_[i].
        names_.append(name);
        lists_.append(list);
    }
    outer->addWidget(block, 0, Qt::AlignCenter);
}

} // namespace molv
