// The group editor (`GroupItem`): a dialog with the group's name and its connection kind over
// GroupItemState, opened by the group dialog for a new group or on one group.
#pragma once
#include "app/system_setting/device_list/group_item_state.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

class QCheckBox;

namespace molv {

class InputWidget;
class InsButton;
class WidgetDialog;

class GroupItem : public QWidget {
    Q_OBJECT
public:
    GroupItem(GroupItemState::Callback callback, std::optional<TbGroup> group, QWidget* parent = nullptr);

    // Shows the editor over the navigator of context; a click outside closes it like cancel.
    static QPointer<GroupItem> open(QWidget* context, GroupItemState::Callback callback, std::optional<TbGroup> group);

    GroupItemState* state() const { return state_; }
    WidgetDialog* frame() const { return frame_; }
    InputWidget* nameInput() const { return name_; }
    QList<QCheckBox*> kindBoxes() const { return kinds_; }
    InsButton* confirmButton() const { return confirm_; }
    InsButton* cancelButton() const { return cancel_; }

private:
    // The editors and the frame, made anew at a new scale.
    void build();
    // The form's values into the editors; nothing is made anew.
    void showForm();

    GroupItemState* state_ = nullptr;
    WidgetDialog* frame_ = nullptr;
    InputWidget* name_ = nullptr;
    QList<QCheckBox*> kinds_;
    InsButton* confirm_ = nullptr;
    InsButton* cancel_ = nullptr;
};

} // namespace molv
