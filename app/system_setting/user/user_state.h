// The users page's state (`_UserState`): every user of the store, the ticked ones and the three tool
// bar actions (add, delete the ticked users, edit the one ticked user), with the rights each needs.
// No widgets: the view draws it, shows its reports and opens the user dialog through the opener it
// installs.
#pragma once
#include "app/system_setting/user/user_table.h"
#include "app/tool/reports.h"
#include "app/widgets/controls/icon_model.h"
#include "platform/engine/jobs.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <functional>
#include <optional>

namespace molv::user_page {

class UserState : public QObject {
    Q_OBJECT
public:
    // Called with "" after the dialog saved.
    using Callback = std::function<void(const QString&)>;
    // Opens the user dialog: none for a new user, or the user to edit.
    using DialogOpener = std::function<void(std::optional<molv::User>, Callback)>;

    inline static constexpr int kAddId = 1;
    inline static constexpr int kEditId = 3;
    inline static constexpr int kDeleteId = 4;

    explicit UserState(QObject* parent = nullptr);

    const Reports* reports() const { return &reports_; }
    void setDialogOpener(DialogOpener opener) { opener_ = std::move(opener); }
    // The first show: starts the load without waiting.
    void initState();

    // Reads every user of the store, in the store's order, and empties the selection. Of loads that
    // overlap, the one started last fills the table. A store error is reported ("storeReadFailed")
    // and the rows shown stay.
    QCoro::Task<void> getUserList();
    // Only for a logged-in super administrator or administrator ("noPermission" otherwise).
    void addUser();
    // Only with exactly one user ticked. A super administrator is edited by a super administrator
    // only; a plain user edits their own row only.
    void editUser();
    // Only for a logged-in super administrator or administrator; never a super administrator nor
    // the logged-in user's own row. Then empties the selection and reloads; nothing ticked: only the
    // reload. A refused delete is reported with the names of the ticked users (the debug log has the
    // store's detail) and the selection stays. A delete that runs refuses another.
    QCoro::Task<void> delUser();
    // The tool bar's tap: 1 add, 3 edit, 4 delete.
    void onTap(int id);

    const QList<IconText>& toolBar() const { return toolBar_; }
    const std::vector<UserRef>& users() const { return table_->rows(); }
    const Selection& selection() const { return selection_; }
    GroupAbleDataTableState* table() const { return table_; }
    bool isDeleting() const { return deletes_.isRunning(); }

signals:
    void selectionChanged();

private:
    Callback dialogCallback();
    void clearSelection();
    void refuse(const char* key);

    Reports reports_;
    DialogOpener opener_;
    QList<IconText> toolBar_;
    Selection selection_;
    GroupAbleDataTableState* table_;
    Jobs loads_;
    Jobs deletes_;
    // Owns no job: its relays are the user dialogs' callbacks, quiet once this state is gone.
    Jobs dialogs_{Jobs::Policy::EveryResult};
};

} // namespace molv::user_page
