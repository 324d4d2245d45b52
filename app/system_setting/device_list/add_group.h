// The group dialog (`AddGroup`): the tool bar (add, edit, delete) above the table of every printer
// group, over AddGroupState. The device list opens it with showAddGroupDialog.
#pragma once
#include "app/system_setting/device_list/add_group_state.h"

#include <QPointer>
#include <QWidget>
#include <functional>

namespace molv {

class IconModel;
class WidgetDialog;

class AddGroup : public QWidget {
    Q_OBJECT
public:
    // The close icon closes the dialog, then calls afterClose.
    explicit AddGroup(std::function<void()> afterClose, QWidget* parent = nullptr);

    AddGroupState* state() const { return state_; }
    WidgetDialog* frame() const { return frame_; }
    IconModel* toolBar() const { return toolBar_; }
    add_group::GroupAbleDataTable* table() const { return table_; }

private:
    // The tool bar, the table and the frame, made anew at a new scale.
    void build();
    void closeByIcon();

    std::function<void()> afterClose_;
    AddGroupState* state_ = nullptr;
    WidgetDialog* frame_ = nullptr;
    IconModel* toolBar_ = nullptr;
    add_group::GroupAbleDataTable* table_ = nullptr;
};

// Opens the group dialog over the navigator of host. Its close icon closes it and then calls
// onRefresh; a click outside closes it without onRefresh.
QPointer<AddGroup> showAddGroupDialog(QWidget* host, std::function<void()> onRefresh);

} // namespace molv
