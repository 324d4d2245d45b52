/*
 * Draws the device page over a DeviceListState fetched from the console session, not created here.
 * The constructor settles which tools the user gets, builds the content, then subscribes to the
 * state and starts the first load. Buttons and tools start the state's coroutines detached, since
 * no caller here awaits them, and the changed signal brings the result back to the tool bar.
 */
#include "app/system_setting/device_list/device_list.h"

#include "app/authentication/current_user.h"
#include "app/system_setting/device_list/add_group.h"
#include "app/system_setting/device_list/device_list_state.h"
#include "app/system_setting/device_list/group_able_data_table.h"
#include "app/system_setting/navigation/console_session.h"
#include "app/system_setting/page_button.h"
#include "app/tool/log_utils.h"
#include "app/widgets/add_printer/add_printer.h"
#include "app/widgets/controls/app_colors.h"
#include "app/widgets/controls/icon_model.h"
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/operator_place.h"
#include "platform/engine/detach.h"
#include "platform/ui/screen_scale.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace molv {
namespace {

// The options are given by position, so their order must follow InsButtonOptions. The key doubles
// as the object name.
InsButton* pageButton(const QString& key, std::function<void()> onPressed, QWidget* parent) {
    auto* button = new InsButton(InsButtonOptions{key, Qt::white, AppColors::theme(), ssp(22), sw(180), sh(50), false,
                                                  std::move(onPressed), true},
                                 parent);
    button->setObjectName(key);
    return button;
}

} // namespace

DeviceList::DeviceList(QWidget* parent) : QWidget(parent), state_(&ConsoleSession::current().deviceList()) {
    setObjectName(QStringLiteral("deviceList"));
    const auto& user = currentUser();
    // Without a user, or with any flag other than 1, add and delete are not offered; refresh
    // stays.
    const bool mayAddDelete = user && user->addDelFlag == 1;
    const QList<IconText> entries{
        {QStringLiteral("assets/svg/add.svg"), QString(), QStringLiteral("add"), 1, mayAddDelete},
        {QStringLiteral("assets/svg/delete.svg"), QStringLiteral("assets/svg/del_on.svg"), QStringLiteral("delete"), 2,
         mayAddDelete},
        {QStringLiteral("assets/svg/refresh.svg"), QString(), QStringLiteral("refresh"), 3, true},
    };
    // Keeps the ids of the offered tools for onTool to check: a flag of 1 gives 1, 2, 3, any other
    // value only 3.
    for (const IconText& entry : entries)
        if (entry.visible) toolIds_.append(entry.id);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    build(entries);
    // The entries are copied into the callback because the local list ends with the constructor. A
    // redraw therefore keeps the rights read at construction.
    operator_place::redrawOnRescale(this, [this, entries] { build(entries); });

    connect(state_, &DeviceListState::changed, this, &DeviceList::redraw);
    state_->reloadOnCount(this);
    detach(state_->getDeviceList());
}

// Replaces the whole content, as sizes from sw, sh and ssp are fixed when the widgets are made.
// Deleting content_ takes the tool bar, buttons and table with it, since they are its children,
// and their pointers are set again below. content_ must be null at the first call, where delete
// does nothing.
void DeviceList::build(const QList<IconText>& entries) {
    // From the constructor or a resize: nothing of the old content is inside a call.
    delete content_;
    content_ = new QWidget(this);
    layout()->addWidget(content_);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(int(sw(30)), int(sh(30)), int(sw(30)), int(sh(20)));
    auto* top = new QHBoxLayout;
    toolBar_ = new IconModel([this](int id) { onTool(id); }, entries, state_->selectedIds().isEmpty(), content_);
    top->addWidget(toolBar_);
    top->addStretch();
    groupButton_ = pageButton(
        QStringLiteral("addNewGroup"), [this] { addNewGroup(); }, content_);
    top->addWidget(groupButton_);
    column->addLayout(top);

    auto* actions = new QHBoxLayout;
    actions->addStretch();
    connectButton_ = pageButton(
        QStringLiteral("connectPrinter"), [this] { detach(state_->connectDevice()); }, content_);
    disconnectButton_ = pageButton(
        QStringLiteral("disconnect"), [this] { detach(state_->closeDevice()); }, content_);
    actions->addWidget(connectButton_);
    actions->addWidget(disconnectButton_);
    column->addLayout(actions);

    table_ = new GroupAbleDataTable(state_, content_);
    // Seven tenths of the window's height, cut to whole pixels: 1085 gives 759. The stretch factor
    // below lets the table grow beyond this.
    table_->setMinimumHeight(int(ScreenScale::instance().windowSize().height() * 0.7));
    column->addWidget(table_, 1);
}

void DeviceList::redraw() {
    toolBar_->setSelectionEmpty(state_->selectedIds().isEmpty());
}

void DeviceList::onTool(int id) {
    switch (id) {
    case 1: {
        // The right is checked again at the tap, so an id that was not offered does nothing even
        // if it arrives here.
        if (!toolIds_.contains(1)) return;
        // The callbacks hold the state and not this page, so a report that comes after the page is
        // gone does not touch it. The state must outlive them.
        DeviceListState* state = state_;
        AddPrinter::open(
            this,
            [state](const QString& message) {
                LogUtils::d(message);
                detach(state->refresh());
            },
            [](const AddPrinterInfo& result) { LogUtils::d(QStringLiteral("data:") + result.name); });
        return;
    }
    case 2:
        if (toolIds_.contains(2)) detach(state_->deleteSelected());
        return;
    case 3: detach(state_->refresh()); return;
    }
}

void DeviceList::addNewGroup() {
    // Captures the state alone for the same reason as the add tool: the dialog's callback then
    // does not depend on this page.
    DeviceListState* state = state_;
    showAddGroupDialog(this, [state] { detach(state->refresh()); });
}

} // namespace molv
