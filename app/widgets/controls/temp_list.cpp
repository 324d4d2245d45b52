/*
 * Shows a titled box of names with one marked row and a column of buttons beneath it. Clicks and
 * keys both end in tapRow, which stores the index, tells the owner's callback and repaints;
 * setItems and setSelectedIndex repaint without calling it. The mark lives in selected_, and
 * restyle copies it into the row colours and the view's current row, so a change of items or index
 * has to end in restyle.
 */
#include "app/widgets/controls/temp_list.h"

#include "app/widgets/controls/app_style.h"
#include "app/widgets/controls/row_keys.h"
#include "platform/core/translator.h"
#include "platform/ui/screen_scale.h"

#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace molv {

TempList::TempList(const QString& titleKey, const QStringList& items, const QList<QWidget*>& buttons, int selectedIndex,
                   std::function<void(int)> onSelect, QWidget* parent)
    : QWidget(parent), items_(items), selected_(selectedIndex), onSelect_(std::move(onSelect)) {
    app_style::ensureApplied();
    const int boxWidth = qRound(ScreenScale::instance().fractionOfWidth(0.2));
    // The extra 30 is the column's two side margins of 15, so the content keeps the full boxWidth.
    setFixedWidth(boxWidth + 30);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(15, 15, 15, 15);
    auto* title = new QLabel(molv::tr(titleKey), this);
    title->setFont(app_style::font(AppTextStyle::setColorStyle()));
    app_style::setTextColor(title, AppTextStyle::setColorStyle().color);
    column->addWidget(title);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("tempListBox"));
    frame->setFixedHeight(qRound(ScreenScale::instance().fractionOfWidth(0.19)));
    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(1, 1, 1, 1);
    list_ = new QListWidget(frame);
    list_->setObjectName(QStringLiteral("tempListItems"));
    list_->setFont(app_style::font(12));
    // The marking follows selectedIndex alone, not the view's own selection.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { tapRow(list_->row(item)); });
    // The arrows walk the names from the marked one; Space marks the one walked to, as a tap does.
    row_keys::install(list_, [this](int row) { tapRow(row); });
    inner->addWidget(list_);
    auto* frameHolder = new QVBoxLayout;
    frameHolder->setContentsMargins(10, 10, 10, 10);
    frameHolder->addWidget(frame);
    column->addLayout(frameHolder);
    auto* buttonColumn = new QVBoxLayout;
    buttonColumn->setContentsMargins(15, 15, 15, 15);
    buttonColumn->setSpacing(10);
    for (QWidget* b : buttons) {
        b->setParent(this);
        // The 30 taken off is the button column's own side margins: a boxWidth of 256 gives a
        // minimum of 226, and from 330 up it stays at 300.
        b->setMinimumWidth(std::min(300, boxWidth - 30));
        buttonColumn->addWidget(b, 0, Qt::AlignHCenter);
    }
    column->addLayout(buttonColumn);
    setItems(items_);
}

// The index survives a new list: with 5 marked, three new names show no mark, and a later list of
// six or more marks row 5 again.
void TempList::setItems(const QStringList& items) {
    items_ = items;
    list_->clear();
    for (const QString& item : items_) list_->addItem(item);
    restyle();
}

void TempList::setSelectedIndex(int index) {
    selected_ = index;
    restyle();
}

int TempList::markedRow() const {
    return selected_ >= 0 && selected_ < items_.size() ? selected_ : -1;
}

void TempList::tapRow(int row) {
    if (row < 0 || row >= items_.size()) return;
    selected_ = row;
    // The callback runs before the repaint, so an index or a list it sets is what restyle then
    // shows. It must not delete this widget, which is still used afterwards.
    if (onSelect_) onSelect_(row);
    restyle();
}

void TempList::restyle() {
    const int marked = markedRow();
    for (int i = 0; i < list_->count(); ++i) {
        QListWidgetItem* item = list_->item(i);
        item->setBackground(i == marked ? app_style::titleBlue() : QColor(Qt::white));
        item->setForeground(i == marked ? QColor(Qt::white) : QColor(Qt::black));
    }
    // NoUpdate moves the current row, from which the arrows walk, without touching the view's
    // selection.
    list_->setCurrentRow(marked, QItemSelectionModel::NoUpdate);
}

} // namespace molv
