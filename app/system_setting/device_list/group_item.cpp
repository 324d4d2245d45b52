/*
 * Draws the name field and the kind boxes of the group dialog over a GroupItemState that the
 * widget owns. Input goes from the editors into the state; its `changed` signal comes back to
 * showForm, which puts the form into the editors, and its `closed` signal shuts the dialog.
 * Confirm starts the state's save, while cancel and the frame's back action ask the state to
 * close. As the values live in the state, build can replace the editors and let showForm fill
 * them.
 */
#include "app/system_setting/device_list/group_item.h"

#include "app/widgets/controls/app_style.h"
#include "app/widgets/controls/app_text_style.h"
#include "app/widgets/controls/input_widget.h"
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/controls/text_filter.h"
#include "app/widgets/dialog/dialog_support.h"
#include "app/widgets/dialog/widget_dialog.h"
#include "app/widgets/operator_place.h"
#include "app/widgets/report/report_binder.h"
#include "platform/core/translator.h"
#include "platform/engine/detach.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace molv {

namespace {

QLabel* lineLabel(const QString& key, QWidget* parent) {
    auto* label = new QLabel(molv::tr(key), parent);
    label->setFont(app_style::font(AppTextStyle::setColorStyle()));
    app_style::setTextColor(label, AppTextStyle::setColorStyle().color);
    return label;
}

InsButton* pillButton(const QString& key, std::function<void()> onPressed) {
    InsButtonOptions o;
    o.label = key;
    o.translate = true;
    o.round = true;
    o.fontSize = 12;
    o.onPressed = std::move(onPressed);
    return new InsButton(o);
}

} // namespace

GroupItem::GroupItem(GroupItemState::Callback callback, std::optional<TbGroup> group, QWidget* parent)
    : QWidget(parent), state_(new GroupItemState(std::move(callback), std::move(group), this)) {
    bindReports(state_->reports(), this);
    build();
    // The name and the kind live in the state: a new scale draws the editor again around them.
    operator_place::redrawOnRescale(this, [this] { build(); });
    connect(state_, &GroupItemState::changed, this, &GroupItem::showForm);
    connect(state_, &GroupItemState::closed, this, [this] { dialog_support::close(this); });
}

void GroupItem::build() {
    auto* body = new QWidget;
    // A grid, so that the name field and the kind box start at one edge in every language.
    auto* lines = new QGridLayout(body);
    lines->setHorizontalSpacing(12);
    // The empty third column takes the spare width, so both editors stay at the left.
    lines->setColumnStretch(2, 1);
    lines->addWidget(lineLabel(QStringLiteral("groupName"), body), 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    InputWidgetOptions o;
    o.width = 320;
    o.height = 35;
    o.value = state_->form().name;
    o.hintText = molv::tr(QStringLiteral("groupHintText"));
    o.filters = {[](const QString& previous, const QString& next) {
        return text_filter::limitLength(previous, next, group_item::kMaxNameLength);
    }};
    o.onChanged = [this](const QString& text) { state_->setName(text); };
    name_ = new InputWidget(o, body);
    lines->addWidget(name_, 0, 1, Qt::AlignLeft);

    lines->addWidget(lineLabel(QStringLiteral("groupClass"), body), 1, 0, Qt::AlignLeft | Qt::AlignTop);
    auto* box = new QFrame(body);
    box->setObjectName(QStringLiteral("groupKinds"));
    box->setFixedWidth(300);
    box->setStyleSheet(QStringLiteral("QFrame#groupKinds { border: 1px solid #E2E2E2; }"));
    auto* kindColumn = new QVBoxLayout(box);
    // On a rebuild the old boxes must leave the list first: showForm takes a box's position in it
    // as the kind it stands for.
    kinds_.clear();
    for (int i = 0; i < state_->kindNames().size(); ++i) {
        auto* kind = new QCheckBox(state_->kindNames()[i], box);
        connect(kind, &QCheckBox::clicked, this, [this, i] { state_->checkBox(i); });
        kindColumn->addWidget(kind);
        kinds_.append(kind);
    }
    lines->addWidget(box, 1, 1, Qt::AlignLeft);

    // A click handler cannot wait for the save, so the task is detached; its outcome comes back
    // through the state's reports and its `closed` signal.
    confirm_ = pillButton(QStringLiteral("confirm"), [this] { detach(state_->submitAdd()); });
    cancel_ = pillButton(QStringLiteral("dialogCancel"), [this] { state_->back(); });
    WidgetDialogOptions frame;
    frame.child = body;
    frame.buttons = {confirm_, cancel_};
    frame.hasButtons = true;
    frame.width = 0.5;
    frame.onBack = [this] { state_->back(); };
    dialog_support::setFrame(this, frame_, new WidgetDialog(frame, this));
    showForm();
}

QPointer<GroupItem> GroupItem::open(QWidget* context, GroupItemState::Callback callback, std::optional<TbGroup> group) {
    auto* editor = new GroupItem(std::move(callback), std::move(group));
    // Taken before the editor is shown, so that the caller gets null and no dangling pointer if
    // the editor is destroyed on the way. Null also means that it could not be shown.
    QPointer<GroupItem> shown(editor);
    return dialog_support::show(context, editor, true) ? shown : nullptr;
}

void GroupItem::showForm() {
    name_->setValue(state_->form().name);
    // Makes the check boxes act as one choice. Qt has already toggled a clicked box: pressing COM
    // while USB is ticked gives type 1, so box 0 is cleared and box 1 stays ticked. Pressing the
    // ticked COM clears it, and this loop ticks it again.
    for (int i = 0; i < kinds_.size(); ++i) {
        const QSignalBlocker quiet(kinds_[i]);
        kinds_[i]->setChecked(state_->form().type == i);
    }
}

} // namespace molv
