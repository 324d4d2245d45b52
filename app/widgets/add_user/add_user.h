// The user dialog (`AddUser`): creates a user or edits one (name, password, role, the two rights and
// the groups the user sees), writes the operation log and refreshes the current user when the
// logged-in user edited their own row.
#pragma once
#include "app/src/generated/prisma/prisma_models.h"
#include "app/tool/reports.h"
#include "app/widgets/add_user/add_user_state.h"
#include "app/widgets/dialog/dialog_shell.h"
#include "platform/engine/jobs.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QVBoxLayout;

class QScrollArea;

namespace molv {

class InputWidget;
class InsRadioGroup;

class AddUser : public DialogShell {
    Q_OBJECT
public:
    // Called with "" after a successful save.
    using Callback = std::function<void(const QString&)>;

    // Without a user the dialog adds one, with a user it edits that row.
    AddUser(Callback callback, std::optional<User> user, QWidget* parent = nullptr);
    ~AddUser() override;

    static QPointer<AddUser> open(QWidget* context, Callback callback, std::optional<User> user = std::nullopt);

    // Reads every group row for the group list.
    QCoro::Task<void> getGroupList();
    // The save: checks, then create or update. Does nothing while a save runs.
    QCoro::Task<void> submitAdd();

    void setUserName(const QString& name);
    void setPassword(const QString& password);
    void setRole(std::int64_t type);
    void tickGroup(std::int64_t id, bool ticked);

    const AddUserForm& form() const { return form_; }
    bool isEditing() const { return user_.has_value(); }
    const std::vector<TbGroup>& groups() const { return groups_; }
    const Reports* reports() const { return &reports_; }

    InputWidget* userInput() const { return userInput_; }
    InputWidget* passwordInput() const { return passwordInput_; }
    QLabel* passwordHint() const { return hint_; }
    InsRadioGroup* roleGroup() const { return role_; }
    QCheckBox* addDelBox() const { return addDel_; }
    QCheckBox* editBox() const { return edit_; }
    QList<QCheckBox*> groupBoxes() const { return groupBoxes_; }
    QScrollArea* groupScroll() const { return groupScroll_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<void> save();
    void saved(const std::optional<User>& written);
    void buildScreen();
    void rebuild();
    void rebuildGroups();
    void fitGroupList();

    Callback callback_;
    std::optional<User> user_;
    AddUserForm form_;
    std::vector<TbGroup> groups_;

    InputWidget* userInput_ = nullptr;
    InputWidget* passwordInput_ = nullptr;
    QLabel* hint_ = nullptr;
    InsRadioGroup* role_ = nullptr;
    QCheckBox* addDel_ = nullptr;
    QCheckBox* edit_ = nullptr;
    QScrollArea* groupScroll_ = nullptr;
    QWidget* groupList_ = nullptr;
    QVBoxLayout* groupColumn_ = nullptr;
    QList<QCheckBox*> groupBoxes_;

    Reports reports_;
    Jobs groupReads_;
    Jobs saves_;
};

} // namespace molv
