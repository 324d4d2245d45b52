/*
 * Turns a user row into form values, checks them and writes them back to the store. fromUser fills
 * the form, tickGroup changes its group list, and checkForm and maySave judge it without touching
 * the store. save looks up the name, hashes a typed password, builds the full row and takes one of
 * three ways: a create, a plain user's update of name and password, or a manager's update in a
 * transaction. save calls neither checkForm nor maySave, so its caller has to run them first.
 */
#include "app/widgets/add_user/add_user_state.h"

#include "app/authentication/password_hash.h"
#include "app/authentication/user_group_list.h"
#include "app/src/generated/prisma/app_prisma_client.h"
#include "app/src/generated/prisma/store_transaction.h"
#include "app/tool/log.h"
#include "app/widgets/dialog/dialog_support.h"

#include <QStringList>
#include <algorithm>
#include <stdexcept>

namespace molv::add_user {

// The password and its hint keep their empty defaults. Any non-zero flag counts as ticked, and
// maySave compares against this same conversion.
AddUserForm fromUser(const User& row) {
    AddUserForm form;
    form.userName = row.userName;
    form.type = row.type;
    form.addDelFlag = row.addDelFlag != 0;
    form.editFlag = row.editFlag != 0;
    form.groupIds = splitGroupIds(row.groupIds);
    return form;
}

QList<std::int64_t> splitGroupIds(const QString& text) {
    return user_group_list::split(text);
}

QString joinGroupIds(const QList<std::int64_t>& ids) {
    return user_group_list::join(ids);
}

QList<std::int64_t> applyTicks(QList<std::int64_t> stored, const QList<std::int64_t>& before,
                               const QList<std::int64_t>& after) {
    // Only differences between before and after touch the stored list: stored 3,1,7 with before
    // 3,1 and after 1,2 loses 3, gains 2 and ends as 1,7,2. The 7, unknown to the dialog,
    // survives.
    for (std::int64_t id : before)
        if (!after.contains(id)) stored.removeAll(id);
    for (std::int64_t id : after)
        if (!before.contains(id) && !stored.contains(id)) stored.append(id);
    return stored;
}

void tickGroup(QList<std::int64_t>& ids, std::int64_t id, bool ticked) {
    if (ticked) {
        if (!ids.contains(id)) ids.append(id);
    } else {
        ids.removeAll(id);
    }
}

QString passwordHintKey(const QString& password) {
    // Five characters give the key, six give none. An empty password gets the key here too, while
    // checkForm has a separate one for it.
    return password.size() >= 6 ? QString() : QStringLiteral("errorPwdText");
}

QString checkForm(const AddUserForm& form, bool editing) {
    if (form.userName.isEmpty()) return QStringLiteral("errorUserText");
    // Has to come before the two password tests, which would otherwise refuse an untouched field
    // on edit. A typed "abc" still goes on to the length test.
    if (editing && form.password.isEmpty()) return {};
    if (form.password.isEmpty()) return QStringLiteral("errorPwd");
    if (form.password.size() < 6) return QStringLiteral("errorPwdText");
    return {};
}

bool managesUsers(const std::optional<User>& current) {
    return current && (current->type == kSuperAdministrator || current->type == kAdministrator);
}

bool maySave(const std::optional<User>& current, const std::optional<User>& edited, const AddUserForm& form) {
    if (managesUsers(current)) return true;
    // Without a manager, this refuses a missing current user, a create and the edit of another
    // user's row.
    if (!current || !edited || edited->id != current->id) return false;
    const AddUserForm stored = fromUser(*edited);
    QList<std::int64_t> groups = form.groupIds;
    QList<std::int64_t> storedGroups = stored.groupIds;
    // Both copies are sorted because tick order is no change of groups: 3,1 equals 1,3. A
    // duplicate id still makes the lists differ.
    std::sort(groups.begin(), groups.end());
    std::sort(storedGroups.begin(), storedGroups.end());
    return form.type == stored.type && form.addDelFlag == stored.addDelFlag && form.editFlag == stored.editFlag &&
           groups == storedGroups;
}

UserCreateInput row(const AddUserForm& form, const QString& storedPassword) {
    UserCreateInput r;
    r.userName = form.userName;
    // Takes the text as given, so it must already be the stored form and not form.password.
    r.password = storedPassword;
    r.model = QString();
    r.type = form.type;
    r.addDelFlag = form.addDelFlag ? 1 : 0;
    r.editFlag = form.editFlag ? 1 : 0;
    r.groupIds = joinGroupIds(form.groupIds);
    return r;
}

UserUpdateInput update(const UserCreateInput& row) {
    UserUpdateInput u;
    u.userName = StringFieldUpdateOperationsInput{row.userName};
    u.password = StringFieldUpdateOperationsInput{row.password};
    u.model = StringFieldUpdateOperationsInput{row.model};
    u.type = IntFieldUpdateOperationsInput{row.type, {}, {}, {}, {}};
    u.addDelFlag = IntFieldUpdateOperationsInput{row.addDelFlag, {}, {}, {}, {}};
    u.editFlag = IntFieldUpdateOperationsInput{row.editFlag, {}, {}, {}, {}};
    u.groupIds = StringFieldUpdateOperationsInput{row.groupIds};
    return u;
}

UserUpdateInput ownAccountUpdate(const UserCreateInput& row) {
    UserUpdateInput u;
    u.userName = StringFieldUpdateOperationsInput{row.userName};
    u.password = StringFieldUpdateOperationsInput{row.password};
    return u;
}

namespace {

// A store failure for the debug log (the row holds a password hash).
QString storeFailure(const QString& operation, const std::exception& error) {
    return dialog_support::storeFailure(
        QStringLiteral("AddUser: the store refused the ") + operation + QStringLiteral(" of a user row"), error);
}

} // namespace

QCoro::Task<SaveOutcome> save(SaveInput in) {
    SaveOutcome out;
    // Declared outside the try because the catch block also needs it to name the failed operation.
    const bool editing = in.edited.has_value();
    // The look-up of the name, the client and the hash fail as the write does: the operator hears
    // of each.
    try {
        const std::shared_ptr<AppPrismaClient> client = dialog_support::storeClient();
        const UserHandle users = client->user();
        const UserWhereInput byName{std::nullopt, StringFilter{in.form.userName}, std::nullopt};
        const std::optional<User> existing = co_await users.findFirst(byName);
        if (!editing && existing) {
            out.refusal = QStringLiteral("repeatUser");
            co_return out;
        }
        QString stored;
        if (in.form.password.isEmpty())
            stored = in.edited->password; // only on edit: the check before refuses an empty new password
        else
            stored = co_await password_hash::hash(in.form.password);
        // The qualifier is needed: the local variable already hides the function of the same name
        // in its own initializer.
        const UserCreateInput row = add_user::row(in.form, stored);
        if (editing && !in.manager) {
            const UserUpdateInput change = add_user::ownAccountUpdate(row);
            const UserWhereUniqueInput which{in.edited->id};
            out.written = co_await users.update(change, which);
        } else if (editing) {
            UserUpdateInput change = add_user::update(row);
            // The dialog's list may be older than the stored one, so it must not overwrite it. The
            // group column is written through user_group_list::change below.
            change.groupIds.reset();
            const UserWhereUniqueInput which{in.edited->id};
            // Ordered with the group editor's saves, which append to a user's list.
            const StoreTransaction transaction = co_await StoreTransaction::begin(client);
            // Taken before the list is changed and held ahead of the row update, so the ticks are
            // applied in turn with other group writes.
            co_await transaction.lockGroupWrites();
            const UserHandle inTransaction = transaction.user();
            const std::optional<User> updated = co_await inTransaction.update(change, which);
            // The throw lands in the catch below, so a vanished row is reported as a failed write
            // and the commit is never reached.
            if (!updated) throw std::runtime_error("the edited row is gone");
            const QList<std::int64_t> before = splitGroupIds(in.edited->groupIds);
            const QList<std::int64_t> after = in.form.groupIds;
            // Named, not temporaries of the co_await: g++ 12 destroys those twice.
            const user_group_list::Change ticks = [before, after](QList<std::int64_t> ids) {
                return applyTicks(std::move(ids), before, after);
            };
            QCoro::Task<user_group_list::Written> changing = user_group_list::change(transaction, in.edited->id, ticks);
            const user_group_list::Written list = co_await std::move(changing);
            if (list.outcome == user_group_list::Outcome::full) {
                out.refusal = QStringLiteral("groupListFull");
                // Returning before the commit also gives up the name, role and rights updated
                // above.
                co_return out;
            }
            co_await transaction.commit();
            // The row from the list change, not `updated`, which was returned before the ticks
            // were applied.
            out.written = list.row;
        } else {
            out.written = co_await users.create(row);
        }
    } catch (const std::exception& e) {
        log::debugLog(storeFailure(editing ? QStringLiteral("update") : QStringLiteral("create"), e));
        out.failedWrite = true;
    }
    co_return out;
}

} // namespace molv::add_user
