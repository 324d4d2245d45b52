#include "app/widgets/controls/select_widget.h"

#include "app/widgets/controls/app_colors.h"
#include "app/widgets/controls/app_style.h"
#include "app/widgets/controls/focus_ring.h"
#include "app/widgets/controls/plain_text.h"
#include "app/widgets/controls/svg_icon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace molv {

namespace {

// The closed box: it has no caret, so a ring in the theme's colour shows that the keyboard is on it.
class SelectBox : public QFrame {
public:
    SelectBox(double radius, QWidget* parent) : QFrame(parent), radius_(radius) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        QFrame::paintEvent(event);
        if (!hasFocus()) return;
        QPainter p(this);
        focus_ring::paint(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, AppColors::theme());
    }

private:
    double radius_;
};

} // namespace

QString select_model::shownText(const QList<SelItem>& items, const QVariant& value, const QString& previous) {
    if (!value.isValid() || value.isNull()) return QString();
    for (const auto& item : items)
        if (item.value == value) return item.label;
    return previous;
}

int select_model::popupTop(int boxTop, int boxHeight, int listHeight, int areaTop, int areaBottom) {
    const int below = boxTop + boxHeight;
    if (below + listHeight <= areaBottom) return below;
    return std::max(areaTop, boxTop - listHeight);
}

QSize select_model::popupListSize(int boxWidth, const QStringList& labels, const QFontMetrics& fm, int roomHeight) {
    int width = std::max(60, boxWidth - 50);
    // An entry's text starts after the list's padding (10) and keeps as much clear at its end.
    for (const QString& label : labels) width = std::max(width, fm.horizontalAdvance(label) + 2 * entryPadding);
    // The pop-up's own frame takes 8 of the window's height; at least one entry is always shown.
    const int fitting = std::max(1, (roomHeight - 10) / entryHeight);
    const int shown = std::min(int(labels.size()), fitting);
    return {width, entryHeight * shown + 2};
}

SelectWidget::SelectWidget(SelectWidgetOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
    app_style::ensureApplied();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (!options_.label.isEmpty()) {
        label_ = new QLabel(options_.label + QStringLiteral("："), this);
        label_->setFont(app_style::font(AppTextStyle::setColorStyle()));
        app_style::setTextColor(label_, AppTextStyle::setColorStyle().color);
        label_->setFixedWidth(qRound(options_.labelWidth));
        row->addWidget(label_);
    }
    box_ = new SelectBox(options_.radius, this);
    box_->setObjectName(QStringLiteral("selectBox"));
    // The chosen entry as its list shows it: a group's name is data, not markup.
    text_ = plain_text::label(QString(), box_);
    text_->setFont(app_style::font(options_.fontSize));
    box_->setCursor(Qt::PointingHandCursor);
    box_->installEventFilter(this);
    auto* inner = new QHBoxLayout(box_);
    inner->setContentsMargins(10, 0, 5, 0);
    inner->setSpacing(4);
    if (options_.prefix) {
        options_.prefix->setParent(box_);
        inner->addWidget(options_.prefix);
    }
    app_style::setTextColor(text_, Qt::black);
    inner->addWidget(text_, 1);
    arrow_ = new QLabel(box_);
    arrow_->setFixedSize(25, 25);
    arrow_->setStyleSheet(QStringLiteral("background: #ffffff;"));
    arrow_->setAlignment(Qt::AlignCenter);
    inner->addWidget(arrow_);
    // A box that may narrow takes the room up to its width; the rest of the row stays empty.
    row->addWidget(box_, options_.minWidth ? 1 : 0);
    row->addStretch(options_.minWidth ? 0 : 1);
    chosen_ = options_.value;
    refresh();
}

QSize SelectWidget::sizeHint() const {
    // A box that may narrow still asks for its whole width (its inner row asks for less).
    const QSize own = QWidget::sizeHint();
    if (!options_.minWidth) return own;
    return {std::max(own.width(), (label_ ? label_->width() : 0) + box_->maximumWidth()), own.height()};
}

int SelectWidget::widestLabel(const QFontMetrics& fm) const {
    int widest = 0;
    for (const auto& item : options_.items) widest = std::max(widest, fm.horizontalAdvance(item.label));
    return widest;
}

SelectWidget::~SelectWidget() {
    if (popup_) {
        popup_->removeEventFilter(this);
        delete popup_;
    }
}

void SelectWidget::setValue(const QVariant& value) {
    options_.value = value;
    refresh();
}

void SelectWidget::setItems(QList<SelItem> items) {
    options_.items = std::move(items);
    refresh();
}

void SelectWidget::setDisabled(bool disabled) {
    options_.disabled = disabled;
    refresh();
}

void SelectWidget::refresh() {
    // The box is as wide as asked, or wider where a choice's label needs it to be shown whole.
    const int widest = widestLabel(text_->fontMetrics());
    const int textWidth = std::max(qRound(options_.width) - 50, widest);
    box_->setFixedSize(textWidth + 50, qRound(options_.height));
    text_->setFixedWidth(textWidth);
    if (options_.minWidth) {
        const int narrowest = std::max(qRound(*options_.minWidth) - 50, widest);
        box_->setMinimumWidth(std::min(textWidth, narrowest) + 50);
        text_->setMinimumWidth(std::min(textWidth, narrowest));
    }
    chosen_ = options_.value;
    shown_ = select_model::shownText(options_.items, chosen_, shown_);
    text_->setText(shown_);
    box_->setProperty("disabled", options_.disabled);
    box_->setFocusPolicy(options_.disabled ? Qt::NoFocus : Qt::StrongFocus);
    box_->style()->unpolish(box_);
    box_->style()->polish(box_);
    arrow_->setPixmap(
        svg_icon::pixmap(open_ ? QStringLiteral("arrow_up.svg") : QStringLiteral("arrow_down.svg"), QSize(18, 18)));
}

QListWidget* SelectWidget::popupList() const {
    return popup_ ? popup_->findChild<QListWidget*>(QStringLiteral("selectList")) : nullptr;
}

void SelectWidget::openList() {
    if (options_.items.isEmpty() || options_.disabled || popup_) return;
    open_ = true;
    popup_ = new QFrame(this, Qt::Popup);
    popup_->setObjectName(QStringLiteral("selectPopup"));
    popup_->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(popup_);
    layout->setContentsMargins(0, 4, 0, 4);
    auto* list = new QListWidget(popup_);
    list->setObjectName(QStringLiteral("selectList"));
    list->setFont(app_style::font(options_.fontSize));
    // The list is as wide as its widest entry, and shows every entry that the window has room for.
    QStringList labels;
    for (const auto& item : options_.items) labels << item.label;
    const QRect area(window()->mapToGlobal(QPoint()), window()->size());
    // A window lower than six entries (a control shown on its own) still gets a list of six.
    const int room = std::max(area.height(), 6 * select_model::entryHeight + 10);
    const QSize size = select_model::popupListSize(qRound(options_.width), labels, list->fontMetrics(), room);
    for (const auto& item : options_.items) {
        auto* entry = new QListWidgetItem(item.label, list);
        // The entry is drawn, and measured, in the list's own text size.
        entry->setFont(list->font());
        entry->setSizeHint(QSize(size.width(), select_model::entryHeight));
        if (item.value == chosen_) entry->setForeground(AppColors::theme());
    }
    list->setFixedWidth(size.width());
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The arrows move the keyboard's entry (its ring), not a selection: only Return chooses.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFixedHeight(size.height());
    connect(list, &QListWidget::itemClicked, this, [this, list](QListWidgetItem* item) { choose(list->row(item)); });
    connect(list, &QListWidget::itemActivated, this, [this, list](QListWidgetItem* item) { choose(list->row(item)); });
    for (int i = 0; i < options_.items.size(); ++i)
        // Current for the keyboard, not selected: the chosen entry keeps its own colour.
        if (options_.items[i].value == chosen_) list->setCurrentRow(i, QItemSelectionModel::NoUpdate);
    layout->addWidget(list);
    popup_->installEventFilter(this);
    popup_->adjustSize();
    const QPoint boxTop = box_->mapToGlobal(QPoint(5, 0));
    popup_->move(boxTop.x(), select_model::popupTop(boxTop.y(), qRound(options_.height), popup_->height(), area.top(),
                                                    area.bottom() + 1));
    refresh();
    popup_->show();
    list->setFocus(Qt::PopupFocusReason);
}

void SelectWidget::choose(int index) {
    if (index < 0 || index >= options_.items.size()) return;
    const QVariant value = options_.items[index].value;
    chosen_ = value;
    if (QFrame* p = popup_) {
        popup_ = nullptr;
        p->removeEventFilter(this);
        p->close();
    }
    open_ = false;
    if (options_.onChanged) options_.onChanged(value);
    refresh();
}

void SelectWidget::popupClosed() {
    if (QFrame* p = popup_) {
        popup_ = nullptr;
        p->removeEventFilter(this);
        p->deleteLater();
    }
    open_ = false;
    refresh();
}

bool SelectWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == popup_ && event->type() == QEvent::Hide) popupClosed();
    if (watched == box_ && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        openList();
        return true;
    }
    if (watched == box_ && event->type() == QEvent::KeyPress && boxKey(static_cast<QKeyEvent*>(event))) return true;
    return QWidget::eventFilter(watched, event);
}

bool SelectWidget::boxKey(const QKeyEvent* key) {
    if (options_.disabled || options_.items.isEmpty()) return false;
    const bool alt = key->modifiers() & Qt::AltModifier;
    if (key->key() == Qt::Key_Space || key->key() == Qt::Key_F4 || (alt && key->key() == Qt::Key_Down)) {
        openList();
        return true;
    }
    if (key->modifiers() != Qt::NoModifier || (key->key() != Qt::Key_Up && key->key() != Qt::Key_Down)) return false;
    int current = -1;
    for (int i = 0; i < options_.items.size(); ++i)
        if (options_.items[i].value == chosen_) current = i;
    const int next = key->key() == Qt::Key_Up ? current - 1 : current + 1;
    if (next >= 0 && next < options_.items.size() && next != current) choose(next);
    return true;
}

} // namespace molv
