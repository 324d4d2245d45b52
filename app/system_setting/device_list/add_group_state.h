// The group dialog's state (`AddGroup`): every group of the store, the ticked ones and the three
// tool bar actions (add, edit the one ticked group, delete the ticked groups). No widgets: the view
// draws it, shows its reports and opens the editor through the opener it installs.
#pragma once
#include "app/system_setting/device_list/add_group_table.h"
#include "app/system_setting/device_list/group_item_state.h"
#include "app/tool/reports.h"
#include "app/widgets/controls/icon_model.h"
#include "platform/engine/jobs.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <functional>
#include <optional>

namespace molv {

class AddGroupState : public QObject {
    Q_OBJECT
public:
    // Opens the group editor: none for a new group, or the group to edit.
    using EditorOpener = std::function<void(std::optional<TbGroup>, GroupItemState::Callback)>;

    inline static constexpr int kAddId = 1;
    inline static constexpr int kEditId = 3;
    inline static constexpr int kDeleteId = 4;

    explicit AddGroupState(QObject* parent = nullptr);

    const Reports* reports() const { return &reports_; }
    void setEditorOpener(EditorOpener opener) { opener_ = std::move(opener); }
    // The first show: starts the load without waiting; a failure is reported and the list stays.
    void initState();

    // Reads every group of the store, in the store's order. Of loads that overlap, the one started
    // last fills the table. Throws on a store error and leaves the list as it was.
    QCoro::Task<void> getGroupList();
    void addGroup();
    // Only with exactly one group ticked; otherwise nothing happens.
    void editGroup();
    // Deletes the ticked groups (printer rows keep their group id), then empties the selection and
    // reloads; nothing ticked: only the reload. On an error the selection stays and a notice
    // says what failed. A delete that runs refuses another.
    QCoro::Task<void> delGroup();
    // The tool bar's tap: 1 add, 3 edit, 4 delete.
    void onTap(int id);

    const QList<IconText>& toolBar() const { return toolBar_; }
    const std::vector<add_group::GroupRef>& groups() const { return table_->rows(); }
    const add_group::Selection& selection() const { return selection_; }
    add_group::GroupAbleDataTableState* table() const { return table_; }
    bool isDeleting() const { return deletes_.isRunning(); }

signals:
    void selectionChanged();

private:
    // getGroupList for a load nobody awaits: a store error is reported, the list stays as it was.
    void loadShown();
    void showRows(std::vector<TbGroup> rows);
    GroupItemState::Callback editorCallback();
    void clearSelection();

    Reports reports_;
    EditorOpener opener_;
    QList<IconText> toolBar_;
    add_group::Selection selection_;
    add_group::GroupAbleDataTableState* table_;
    Jobs loads_;
    Jobs deletes_;
    // Owns no job: its relays are the editors' callbacks, quiet once this state is gone.
    Jobs editors_{Jobs::Policy::EveryResult};
};

} // namespace molv
