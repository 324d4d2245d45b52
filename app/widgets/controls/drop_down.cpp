/*
 * Wraps a SelectWidget with an icon and a pill sheet, keeping the untranslated entries and the
 * current value itself. A choice flows from the inner widget through a lambda into value_ and then
 * to the caller's callback.
 */
#include "app/widgets/controls/drop_down.h"

#include "app/widgets/controls/app_style.h"
#include "app/widgets/controls/select_widget.h"
#include "platform/core/translator.h"

#include <QHBoxLayout>
#include <QLabel>

namespace molv {

DropDown::DropDown(DropDownOptions options, QWidget* parent)
    : QWidget(parent), entries_(std::move(options.entries)), value_(std::move(options.value)),
      onChanged_(std::move(options.onChanged)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel;
    icon->setPixmap(options.icon);
    icon->setFixedSize(24, 24);
    SelectWidgetOptions o;
    // The strings, entries and callback were moved out of options above, so the value is read from
    // the member.
    o.value = value_;
    o.width = options.width;
    o.height = options.height;
    o.prefix = icon;
    o.radius = options.height / 2;
    o.onChanged = [this](const QVariant& chosen) {
        value_ = chosen.toString();
        if (onChanged_) onChanged_(value_);
    };
    select_ = new SelectWidget(std::move(o), this);
    select_->setStyleSheet(app_style::pillSelectSheet(int(options.height / 2)));
    layout->addWidget(select_);
    retranslate();
}

void DropDown::retranslate() {
    QList<SelItem> items;
    for (const SelItem& entry : entries_) items.append(SelItem{molv::tr(entry.label), entry.value});
    select_->setItems(items);
    // The items were just replaced, so the kept value is applied again after them.
    select_->setValue(value_);
}

void DropDown::setValue(const QString& value) {
    value_ = value;
    select_->setValue(value);
}

} // namespace molv
