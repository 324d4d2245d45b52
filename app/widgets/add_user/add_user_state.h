// The user dialog's form and its rules: the values it starts from, the save's checks in their order,
// who may save, the row that is written and its write to the store. On edit the password field
// starts empty and stands for "unchanged": the stored value is a hash and is never shown.
#pragma once
#include "app/src/generated/prisma/prisma_inputs.h"
#include "app/src/generated/prisma/prisma_models.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace molv {

struct AddUserForm {
    QString userName;
    QString password; // as typed; empty on edit means the stored one stays
    std::int64_t type = 1; // 0 super administrator, 1 administrator, 2 user
    bool addDelFlag = false;
    bool editFlag = false;
    QString passwordHint;
    QList<std::int64_t> groupIds; // in the order in which they were ticked
    bool operator==(const AddUserForm&) const = default;
};

namespace add_user {

inline constexpr std::int64_t kSuperAdministrator = 0;
inline constexpr std::int64_t kAdministrator = 1;
inline constexpr std::int64_t kUser = 2;

// The form of an edited row: its name, role, rights and groups; the password field empty.
AddUserForm fromUser(const User& row);
// "3,1,2" -> 3, 1, 2; the empty text gives none. A piece that is not a whole number is skipped, so
// one damaged row does not keep the dialog from opening.
QList<std::int64_t> splitGroupIds(const QString& text);
QString joinGroupIds(const QList<std::int64_t>& ids);
// The stored list with the change from `before` to `after` (the dialog's start and its ticks): the
// ids unticked leave it, the ids ticked join it at its end, the others stay as stored.
QList<std::int64_t> applyTicks(QList<std::int64_t> stored, const QList<std::int64_t>& before,
                               const QList<std::int64_t>& after);
// Ticking adds the id at the end unless it is there; unticking removes it.
void tickGroup(QList<std::int64_t>& ids, std::int64_t id, bool ticked);

// The red line under the password field for a typed password.
QString passwordHintKey(const QString& password);
// Checks 1 to 3 of the save: the translation key of the first that fails, or the empty text. On
// edit an untouched (empty) password passes.
QString checkForm(const AddUserForm& form, bool editing);
// Super administrators and administrators manage users: they create and delete them and change
// roles and rights.
bool managesUsers(const std::optional<User>& current);
// A manager saves any form; a plain user only the edit of their own row with its role, rights and
// groups as stored (name and password may change).
bool maySave(const std::optional<User>& current, const std::optional<User>& edited, const AddUserForm& form);

// The row to write; storedPassword is the hash of the typed password, or the edited row's own.
UserCreateInput row(const AddUserForm& form, const QString& storedPassword);
// Every column of the built row, for the update of an edited user.
UserUpdateInput update(const UserCreateInput& row);
// The name and password of the built row only: a plain user's save of their own row leaves the
// role, rights and groups as the store holds them, even when the dialog opened on an older row.
UserUpdateInput ownAccountUpdate(const UserCreateInput& row);

// What the save writes, read from the dialog when it starts.
struct SaveInput {
    AddUserForm form;
    std::optional<User> edited;
    bool manager = false;
};

// How a save ended: a refusal to show (a translation key), a store that failed (logged, and told
// by name), or the row written.
struct SaveOutcome {
    QString refusal;
    bool failedWrite = false;
    std::optional<User> written;
};

// The save on its own copies: the name look-up, the password's hash, then the create, or the
// update of the edited row. A manager's edit and its group list are one store transaction: the
// list gets the ticks the operator changed, applied to the list as stored (another workstation may
// have added a group to it since the dialog opened), and a list the store cannot hold
// ("groupListFull") stores nothing of the edit. Never throws: a failure of the store, the client
// or the hash is a failed write.
QCoro::Task<SaveOutcome> save(SaveInput in);

} // namespace add_user
} // namespace molv
