#include "app/widgets/controls/ins_radio_group.h"

#include "app/widgets/controls/app_style.h"
#include "app/widgets/controls/flow_layout.h"

#include <QRadioButton>

namespace molv {

InsRadioGroup::InsRadioGroup(QList<SelItem> items, const QVariant& value, bool readOnly,
                             std::function<void(const QString&)> onChanged, QWidget* parent)
    : QWidget(parent), items_(std::move(items)), chosen_(value), readOnly_(readOnly), onChanged_(std::move(onChanged)) {
    app_style::ensureApplied();
    // Side by side, 20 apart; on a narrow page the choices go on in the next line.
    auto* row = new FlowLayout(this, 20, 6);
    for (int i = 0; i < items_.size(); ++i) {
        auto* b = new QRadioButton(items_[i].label, this);
        b->setFont(app_style::font(14));
        // The group decides what is checked; a button never toggles itself.
        b->setAutoExclusive(false);
        connect(b, &QRadioButton::clicked, this, [this, i] { tapped(i); });
        buttons_.append(b);
        row->addWidget(b);
    }
    sync();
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
        sync();
        return;
    }
    chosen_ = items_[index].value;
    sync();
    if (onChanged_) onChanged_(chosen_.toString());
}

void InsRadioGroup::sync() {
    const int selected = selectedIndex();
    for (int i = 0; i < buttons_.size(); ++i) buttons_[i]->setChecked(i == selected);
}

} // namespace molv
