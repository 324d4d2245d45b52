/*
 * Wraps an AddGroupState child in a dialog: tool bar taps go to the state's onTap, and its
 * selectionChanged comes back to update the bar. Since the state outlasts each redraw, build() can
 * replace the bar, table and frame while rows and ticks stay. The opener installed here lets the
 * state ask for an editor without knowing any widget.
 */
#include "app/system_setting/device_list/add_group.h"

#include "app/system_setting/device_list/group_item.h"
#include "app/widgets/controls/icon_model.h"
#include "app/widgets/dialog/dialog_support.h"
#include "app/widgets/dialog/widget_dialog.h"
#include "app/widgets/operator_place.h"
#include "app/widgets/report/report_binder.h"

#include <QVBoxLayout>

namespace molv {

AddGroup::AddGroup(std::function<void()> afterClose, QWidget* parent)
    : QWidget(parent), afterClose_(std::move(afterClose)), state_(new AddGroupState(this)) {
    bindReports(state_->reports(), this);
    build();
    // The rows and the ticks live in the state: a new scale draws the dialog again around them.
    operator_place::redrawOnRescale(this, [this] { build(); });
    connect(state_, &AddGroupState::selectionChanged, this,
            [this] { toolBar_->setSelectionEmpty(state_->selection().isEmpty()); });
    state_->setEditorOpener([this](std::optional<TbGroup> group, GroupItemState::Callback callback) {
        GroupItem::open(this, std::move(callback), std::move(group));
    });
    // Comes last, so that the connection and the opener are in place before loaded rows arrive.
    state_->initState();
}

void AddGroup::build() {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    // The bar gets the selection's present emptiness, because a redraw may find rows already
    // ticked and no selectionChanged follows to correct it.
    toolBar_ =
        new IconModel([this](int id) { state_->onTap(id); }, state_->toolBar(), state_->selection().isEmpty(), body);
    column->addWidget(toolBar_, 0, Qt::AlignLeft);
    table_ = new add_group::GroupAbleDataTable(state_->table(), body);
    column->addWidget(table_);

    WidgetDialogOptions o;
    o.child = body;
    o.width = 0.5;
    o.onBack = [this] { closeByIcon(); };
    dialog_support::setFrame(this, frame_, new WidgetDialog(o, this));
}

void AddGroup::closeByIcon() {
    // Copied first: the dialog may go with its close.
    const std::function<void()> after = afterClose_;
    dialog_support::close(this);
    if (after) after();
}

QPointer<AddGroup> showAddGroupDialog(QWidget* host, std::function<void()> onRefresh) {
    auto* dialog = new AddGroup(std::move(onRefresh));
    QPointer<AddGroup> shown(dialog);
    return dialog_support::show(host, dialog, true) ? shown : nullptr;
}

} // namespace molv
