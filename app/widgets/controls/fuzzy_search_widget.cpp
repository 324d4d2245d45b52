/*
 * Lets the user pick one value from a filtered list. The open flag, the search text and the chosen
 * text are the state; toggleDropdown and chooseRow change them and then call refresh, which builds
 * or removes the floating panel to match. The panel's search field and list exist only while it is
 * open, and their signals lead back into setSearchText and chooseRow.
 */
#include "app/widgets/controls/fuzzy_search_widget.h"

#include "app/widgets/controls/app_style.h"
#include "app/widgets/controls/plain_text.h"
#include "app/widgets/controls/svg_icon.h"
#include "platform/core/translator.h"

#include <QAction>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace molv {

QList<SelItem> fuzzy::filteredItems(const QList<SelItem>& items, const QString& search) {
    if (search.isEmpty()) return items;
    QList<SelItem> hits;
    // Matches the value, not the label: a search for "pro" keeps a value "X-Pro 2".
    for (const auto& item : items)
        if (item.value.toString().contains(search, Qt::CaseInsensitive)) hits.append(item);
    return hits;
}

FuzzySearchWidget::FuzzySearchWidget(QList<SelItem> items, std::function<void(const QString&)> onChanged, double width,
                                     double labelWidth, double height, QWidget* parent)
    : QWidget(parent), items_(std::move(items)), onChanged_(std::move(onChanged)), width_(width),
      labelWidth_(labelWidth), height_(height) {
    app_style::ensureApplied();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    label_ = new QLabel(molv::tr(QStringLiteral("printerModel")), this);
    label_->setFont(app_style::font(AppTextStyle::setColorStyle()));
    app_style::setTextColor(label_, AppTextStyle::setColorStyle().color);
    label_->setFixedWidth(qRound(labelWidth_));
    row->addWidget(label_);
    box_ = new QFrame(this);
    box_->setObjectName(QStringLiteral("fuzzyBox"));
    box_->setFixedSize(qRound(width_), qRound(height_));
    box_->setCursor(Qt::PointingHandCursor);
    // The box is a plain frame without a click signal, so its presses are caught in eventFilter.
    box_->installEventFilter(this);
    auto* inner = new QHBoxLayout(box_);
    inner->setContentsMargins(8, 0, 8, 0);
    text_ = plain_text::label(QString(), box_);
    text_->setFont(app_style::font(14));
    app_style::setTextColor(text_, Qt::black);
    inner->addWidget(text_, 1);
    arrow_ = new QLabel(box_);
    arrow_->setFixedSize(18, 18);
    inner->addWidget(arrow_);
    row->addWidget(box_);
    row->addStretch(1);
    refresh();
}

FuzzySearchWidget::~FuzzySearchWidget() {
    // The panel is a child of the window, not of this widget, so it would outlive the picker
    // without this. The QPointer is null if the window deleted it first, and deleting null does
    // nothing.
    delete panel_;
}

void FuzzySearchWidget::setItems(QList<SelItem> items) {
    items_ = std::move(items);
    fillList();
}

// Brings the widgets in line with open_, search_ and chosen_. Closing drops the panel and its
// pointers; opening builds a panel if none exists, then fills, places and shows it.
void FuzzySearchWidget::refresh() {
    text_->setText(chosen_);
    arrow_->setPixmap(
        svg_icon::pixmap(open_ ? QStringLiteral("arrow_up.svg") : QStringLiteral("arrow_down.svg"), QSize(18, 18)));
    if (!open_) {
        // A choice closes the panel from inside its list's own mouse handling: the list may go
        // only once that has returned.
        if (panel_) {
            panel_->hide();
            panel_->deleteLater();
            // deleteLater leaves the object alive for now, so the QPointer must be cleared by
            // hand; otherwise opening again at once would reuse a panel about to be deleted.
            panel_ = nullptr;
        }
        // These raw pointers go with the panel. fillList and toggleDropdown test them to tell
        // whether there is anything to update.
        searchField_ = nullptr;
        list_ = nullptr;
        return;
    }
    if (!panel_) {
        // The panel floats over the window (not a pop-up: only the box or a choice closes it).
        panel_ = new QFrame(window());
        panel_->setObjectName(QStringLiteral("fuzzyPanel"));
        auto* shadow = new QGraphicsDropShadowEffect(panel_);
        shadow->setBlurRadius(12);
        shadow->setOffset(0, 2);
        shadow->setColor(QColor(0, 0, 0, 70));
        panel_->setGraphicsEffect(shadow);
        auto* column = new QVBoxLayout(panel_);
        column->setContentsMargins(10, 10, 10, 10);
        searchField_ = new QLineEdit(panel_);
        searchField_->setObjectName(QStringLiteral("fuzzySearch"));
        searchField_->setFont(app_style::font(12));
        searchField_->setPlaceholderText(molv::tr(QStringLiteral("search")) + QStringLiteral("..."));
        searchField_->addAction(QIcon(svg_icon::pixmap(QStringLiteral("search.svg"), QSize(16, 16))),
                                QLineEdit::LeadingPosition);
        // textEdited fires only for the user's typing, so the setText in refresh does not come
        // back through setSearchText.
        connect(searchField_, &QLineEdit::textEdited, this, &FuzzySearchWidget::setSearchText);
        column->addWidget(searchField_);
        list_ = new QListWidget(panel_);
        list_->setObjectName(QStringLiteral("fuzzyList"));
        list_->setFont(app_style::font(14));
        connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { chooseRow(list_->row(item)); });
        column->addWidget(list_, 1);
        panel_->setFixedSize(qRound(width_), 300);
    }
    searchField_->setText(search_);
    fillList();
    placePanel();
    panel_->show();
    panel_->raise();
}

void FuzzySearchWidget::fillList() {
    // While closed there is no list; new items are only stored and appear at the next opening.
    if (!list_) return;
    list_->clear();
    // Rows are added in the order of filteredItems, which chooseRow relies on to turn a row number
    // back into an item.
    for (const auto& item : filteredItems()) list_->addItem(item.value.toString());
}

void FuzzySearchWidget::placePanel() {
    if (!panel_) return;
    QWidget* host = panel_->parentWidget();
    // Under the box, also when an owner widened the label to line its rows up.
    panel_->move(mapTo(host, QPoint(label_->width(), 48)));
}

void FuzzySearchWidget::toggleDropdown() {
    open_ = !open_;
    if (!open_) search_.clear();
    refresh();
    // The field exists only after refresh has built the panel, so the focus is set last.
    if (open_ && searchField_) searchField_->setFocus();
}

void FuzzySearchWidget::setSearchText(const QString& text) {
    search_ = text;
    fillList();
}

void FuzzySearchWidget::chooseRow(int row) {
    // The row counts within the narrowed list, so the item must be looked up before the search is
    // cleared. With three items of which only the third matches, row 0 means that third item.
    const QList<SelItem> shown = filteredItems();
    if (row < 0 || row >= shown.size()) return;
    chosen_ = shown[row].value.toString();
    open_ = false;
    search_.clear();
    refresh();
    // Runs last, when the panel is already closed and chosen_ is set, so the callback sees the
    // finished state.
    if (onChanged_) onChanged_(chosen_);
}

bool FuzzySearchWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == box_ && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        toggleDropdown();
        // The press ends here and is not passed on to the box.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace molv
