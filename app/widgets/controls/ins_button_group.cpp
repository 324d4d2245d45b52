/*
 * Places buttons in one row while they fit and in a column otherwise, without a layout object.
 * setButtons() takes the buttons over as children and rebuild() sets their geometry, again after
 * each resize and each LayoutRequest. The placement and heightForWidth() rest on the same fits()
 * test, so the height asked for matches the arrangement shown.
 */
#include "app/widgets/controls/ins_button_group.h"

#include "app/widgets/controls/ins_button.h"

#include <QEvent>

namespace molv {

// Gaps count only between buttons: three of 100 with a spacing of 10 need 320, so 320 is enough
// and 319 is not.
bool button_bar::fitsInRow(const QList<int>& widths, int spacing, int available) {
    int total = 0;
    for (int w : widths) total += w;
    if (widths.size() > 1) total += spacing * int(widths.size() - 1);
    return total <= available;
}

InsButtonGroup::InsButtonGroup(const QMap<QString, double>& margins, const QList<QWidget*>& buttons,
                               Qt::Alignment alignment, double width, QWidget* parent)
    : QWidget(parent), alignment_(alignment), width_(width) {
    // A side that the map does not name gets a margin of 0.
    margins_ =
        QMargins(qRound(margins.value(QStringLiteral("left"), 0)), qRound(margins.value(QStringLiteral("top"), 0)),
                 qRound(margins.value(QStringLiteral("right"), 0)), qRound(margins.value(QStringLiteral("bottom"), 0)));
    // A width of 0 or less leaves the width to the surrounding layout.
    if (width_ > 0) setFixedWidth(qRound(width_));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setButtons(buttons);
}

// Takes ownership: buttons missing from the new list are deleted, while those in both lists live
// on and keep their state.
void InsButtonGroup::setButtons(const QList<QWidget*>& buttons) {
    // A focused button that goes hands the focus to its namesake among the new ones.
    QWidget* focused = nullptr;
    for (QWidget* b : buttons_)
        if (b->hasFocus() && !buttons.contains(b)) focused = b;
    for (QWidget* b : buttons_)
        if (!buttons.contains(b)) b->deleteLater();
    buttons_ = buttons;
    for (QWidget* b : buttons_) {
        b->setParent(this);
        // A widget is hidden when it gets a new parent, so it has to be shown again.
        b->show();
    }
    rebuild();
    // The old button can still be read, as deleteLater() waits for the event loop. If several new
    // buttons share its name, the last one ends up with the focus.
    if (focused)
        for (QWidget* b : buttons_)
            if (b->objectName() == focused->objectName()) b->setFocus(Qt::TabFocusReason);
}

QList<int> InsButtonGroup::buttonWidths() const {
    QList<int> widths;
    for (QWidget* b : buttons_) {
        int min = defaultMinWidth;
        // A button's own minimum replaces the default, even by a smaller one; the size hint still
        // holds, so a hint of 70 with an own minimum of 60 gives 70.
        if (auto* ins = qobject_cast<InsButton*>(b); ins && ins->ownMinWidth()) min = qRound(*ins->ownMinWidth());
        widths.append(std::max(b->sizeHint().width(), min));
    }
    return widths;
}

int InsButtonGroup::buttonHeight(int index) const {
    return buttons_[index]->sizeHint().height();
}

bool InsButtonGroup::fits(int width) const {
    return button_bar::fitsInRow(buttonWidths(), rowSpacing, width - margins_.left() - margins_.right());
}

// A row is as high as its tallest button, a column as the sum with its gaps: buttons of 36 and 40
// need 40 in a row, and 76 plus one columnSpacing in a column.
int InsButtonGroup::heightForWidth(int width) const {
    int h = 0;
    if (fits(width)) {
        for (int i = 0; i < buttons_.size(); ++i) h = std::max(h, buttonHeight(i));
    } else {
        for (int i = 0; i < buttons_.size(); ++i) h += buttonHeight(i) + (i ? columnSpacing : 0);
    }
    return h + margins_.top() + margins_.bottom();
}

// Asks for the width of a single row unless a fixed width was given; the height then follows from
// that width and may be a column's.
QSize InsButtonGroup::sizeHint() const {
    const QList<int> widths = buttonWidths();
    int w = 0;
    for (int x : widths) w += x;
    if (widths.size() > 1) w += rowSpacing * int(widths.size() - 1);
    w += margins_.left() + margins_.right();
    if (width_ > 0) w = qRound(width_);
    return {w, heightForWidth(w)};
}

// The widest single button is enough, as the row can turn into a column; a larger minimum would
// keep a layout from ever narrowing it that far.
QSize InsButtonGroup::minimumSizeHint() const {
    int w = 0;
    for (int x : buttonWidths()) w = std::max(w, x);
    return {w + margins_.left() + margins_.right(), 0};
}

void InsButtonGroup::rebuild() {
    const QRect area = rect().marginsRemoved(margins_);
    const QList<int> widths = buttonWidths();
    stacked_ = !fits(width());
    auto xFor = [&](int w) {
        // QRect::right() is the last pixel inside, hence the + 1: in an area of 300 from 0, a
        // width of 120 starts at 299 + 1 - 120 = 180, or at 90 when centred.
        if (alignment_ & Qt::AlignRight) return area.right() + 1 - w;
        if (alignment_ & Qt::AlignHCenter) return area.left() + (area.width() - w) / 2;
        return area.left();
    };
    if (!stacked_) {
        int total = 0;
        for (int w : widths) total += w;
        total += rowSpacing * std::max(0, int(widths.size()) - 1);
        // The row is aligned as one block, whereas in a column each button is aligned by itself.
        int x = xFor(total);
        for (int i = 0; i < buttons_.size(); ++i) {
            buttons_[i]->setGeometry(x, area.top(), widths[i], buttonHeight(i));
            x += widths[i] + rowSpacing;
        }
    } else {
        int y = area.top();
        for (int i = 0; i < buttons_.size(); ++i) {
            // A button wider than the area is cut down to it; the inner std::max keeps the width
            // from going negative when the margins exceed the widget.
            const int w = std::min(widths[i], std::max(0, area.width()));
            buttons_[i]->setGeometry(xFor(w), y, w, buttonHeight(i));
            y += buttonHeight(i) + columnSpacing;
        }
    }
    // Switching between row and column changes the height wanted, which the parent's layout has to
    // learn.
    updateGeometry();
}

void InsButtonGroup::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    rebuild();
}

bool InsButtonGroup::event(QEvent* event) {
    // A button whose text changes with the language calls updateGeometry(), which arrives here as
    // a LayoutRequest and may turn the row into a column.
    if (event->type() == QEvent::LayoutRequest) rebuild();
    return QWidget::event(event);
}

} // namespace molv
