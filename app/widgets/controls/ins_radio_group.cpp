/*
 * Keeps one choice in chosen_ and derives the rest from it: the selected index is looked up each
 * time, and sync sets the buttons' checks to match. Clicks and keys both end in tapped, which
 * stores the new choice, syncs and then reports it; setValue stores and syncs without reporting.
 * The group holds the focus in place of its buttons, so it paints the focus ring itself.
 */
#include "app/widgets/controls/ins_radio_group.h"

#include "app/widgets/controls/app_colors.h"
#include "app/widgets/controls/app_style.h"
#include "app/widgets/controls/flow_layout.h"
#include "app/widgets/controls/focus_ring.h"

#include <QKeyEvent>
#include <QPainter>
#include <QRadioButton>
#include <algorithm>

namespace molv {

InsRadioGroup::InsRadioGroup(QList<SelItem> items, const QVariant& value, bool readOnly,
                             std::function<void(const QString&)> onChanged, QWidget* parent)
    : QWidget(parent), items_(std::move(items)), chosen_(value), readOnly_(readOnly), onChanged_(std::move(onChanged)) {
    app_style::ensureApplied();
    // Side by side, 20 apart; on a narrow page the choices go on in the next line.
    auto* row = new FlowLayout(this, 20, 6);
    // Room round the buttons for the focus ring.
    const int ring = qRound(focus_ring::kInset);
    row->setContentsMargins(ring, ring, ring, ring);
    for (int i = 0; i < items_.size(); ++i) {
        auto* b = new QRadioButton(items_[i].label, this);
        b->setFont(app_style::font(14));
        // The group decides what is checked; a button never toggles itself.
        b->setAutoExclusive(false);
        // The group takes the keyboard: a tap on a button focuses the group, never the button.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QRadioButton::clicked, this, [this, i] { tapped(i); });
        buttons_.append(b);
        row->addWidget(b);
    }
    setReadOnly(readOnly_);
    sync();
}

void InsRadioGroup::setReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    // The buttons stay enabled, which keeps their look; a click on one still reaches tapped, and
    // sync undoes its toggle.
    setFocusPolicy(readOnly_ || items_.isEmpty() ? Qt::NoFocus : Qt::StrongFocus);
}

void InsRadioGroup::keyPressEvent(QKeyEvent* event) {
    const int last = int(items_.size()) - 1;
    const int selected = selectedIndex();
    int next = -1;
    // The keypad flag is ignored because some platforms set it for the arrow keys. Keys with
    // another modifier are left to the base class.
    if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up: next = selected < 0 ? 0 : std::max(0, selected - 1); break;
        case Qt::Key_Right:
        case Qt::Key_Down: next = selected < 0 ? 0 : std::min(last, selected + 1); break;
        case Qt::Key_Home: next = 0; break;
        case Qt::Key_End: next = last; break;
        case Qt::Key_Space: next = selected < 0 ? 0 : selected; break;
        default: break;
        }
    }
    // Without items last is -1, yet an arrow key gives 0 for next, so the check of last keeps
    // tapped from indexing an empty list.
    if (next < 0 || readOnly_ || last < 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The key counts as handled even at either end, where the index is clamped and does not wrap:
    // Left on button 0 stays at 0 and reports nothing.
    tapped(next);
}

void InsRadioGroup::paintEvent(QPaintEvent*) {
    if (!hasFocus() || buttons_.isEmpty()) return;
    // With nothing chosen the ring goes round the first button, the one an arrow or Space would
    // choose.
    const QRadioButton* marked = buttons_.value(std::max(0, selectedIndex()));
    const double ring = focus_ring::kInset;
    QPainter p(this);
    focus_ring::paint(p, QRectF(marked->geometry()).adjusted(-ring, -ring, ring, ring), ring + 4, AppColors::theme());
}

void InsRadioGroup::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void InsRadioGroup::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void InsRadioGroup::setValue(const QVariant& value) {
    chosen_ = value;
    sync();
}

int InsRadioGroup::selectedIndex() const {
    for (int i = 0; i < items_.size(); ++i)
        if (items_[i].value == chosen_) return i;
    return -1;
}

void InsRadioGroup::tapped(int index) {
    const bool alreadyChosen = index == selectedIndex();
    if (readOnly_ || alreadyChosen) {
        // The clicked button has already toggled itself, so a click on the chosen one has
        // unchecked it; sync puts the checks back.
        sync();
        return;
    }
    chosen_ = items_[index].value;
    sync();
    if (onChanged_) onChanged_(chosen_.toString());
}

void InsRadioGroup::sync() {
    const int selected = selectedIndex();
    // setChecked does not emit clicked, so this cannot lead back into tapped.
    for (int i = 0; i < buttons_.size(); ++i) buttons_[i]->setChecked(i == selected);
    update();
}

} // namespace molv
