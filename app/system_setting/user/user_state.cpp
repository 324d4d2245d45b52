/*
 * Loads the users into the table's rows and carries out add, edit and delete. Two coroutines talk
 * to the store, log its failures and hand them back as a value, an empty optional or false. The
 * member functions check the logged-in user's rights, start those coroutines as jobs and apply the
 * result in a callback. The selection is shared with the table's state, so it is emptied before
 * new rows go in. A successful delete and a finished dialog both lead to a fresh load.
 */
#include "app/system_setting/user/user_state.h"

#include "app/authentication/current_user.h"
#include "app/request/printer_name.h"
#include "app/src/generated/prisma/app_prisma_client.h"
#include "app/tool/log.h"
#include "app/widgets/add_user/add_user_state.h"
#include "app/widgets/dialog/dialog_support.h"
#include "platform/core/translator.h"
#include "platform/engine/detach.h"
#include "platform/engine/nothing_to_do.h"

#include <QStringList>
#include <algorithm>
#include <optional>

namespace molv::user_page {

namespace {

// Every user of the store, in the store's order; none when the store failed (logged).
QCoro::Task<std::optional<std::vector<molv::User>>> readUsers() {
    try {
        const std::shared_ptr<AppPrismaClient> client = dialog_support::storeClient();
        const UserHandle handle = client->user();
        // Awaited inside the try, so that a failure of the query itself reaches the catch below.
        // The client and the handle live in the coroutine's frame until the query has ended.
        co_return co_await handle.findMany();
    } catch (const std::exception& e) {
        log::debugLog(dialog_support::storeFailure(QStringLiteral("User: the read of the users failed"), e));
    }
    // Kept apart from an empty list: a store without users empties the table, while nullopt makes
    // getUserList leave the rows alone.
    co_return std::nullopt;
}

// After the delete: the owner empties its selection and hands back the reload it started, which
// the delete waits for.
using AfterDelete = std::function<void(std::optional<QCoro::Task<void>>& load)>;

// False when the store refused the delete (logged); the reload reports its own failure.
QCoro::Task<bool> deleteUsers(std::vector<std::int64_t> ids, AfterDelete afterDelete) {
    try {
        if (!ids.empty()) {
            const std::shared_ptr<AppPrismaClient> client = dialog_support::storeClient();
            const UserHandle handle = client->user();
            UserWhereInput ticked;
            ticked.id = IntFilter{ids};
            co_await handle.deleteMany(ticked);
        }
    } catch (const std::exception& e) {
        log::debugLog(dialog_support::storeFailure(QStringLiteral("User: the delete of users stopped"), e));
        co_return false;
    }
    // Stays empty when afterDelete does nothing because its owner is gone, so it is tested before
    // the await.
    std::optional<QCoro::Task<void>> load;
    afterDelete(load);
    if (load) co_await std::move(*load);
    co_return true;
}

} // namespace

void UserState::refuse(const char* key) {
    reports_.notice(molv::tr(QString::fromLatin1(key)), Reports::Kind::failure);
}

// The table's state works on this object's selection_ through the pointer. selection_ is declared
// before table_, so it already exists when its address is handed over.
UserState::UserState(QObject* parent)
    : QObject(parent),
      toolBar_{{QStringLiteral("assets/svg/add_user.svg"), QString(), QStringLiteral("add"), kAddId, true},
               {QStringLiteral("assets/svg/del_user.svg"), QString(), QStringLiteral("delete"), kDeleteId, true},
               {QStringLiteral("assets/svg/edit_user.svg"), QString(), QStringLiteral("edit"), kEditId, true}},
      table_(new GroupAbleDataTableState(&selection_, this)) {
    connect(table_, &GroupAbleDataTableState::selectionChanged, this, &UserState::selectionChanged);
}

void UserState::initState() {
    detach(getUserList());
}

QCoro::Task<void> UserState::getUserList() {
    return loads_.run(readUsers(), [this](std::optional<std::vector<molv::User>> rows) {
        if (!rows) {
            // The rows shown stay; the operator must not take them for the store's answer.
            refuse("storeReadFailed");
            return;
        }
        std::vector<UserRef> users;
        users.reserve(rows->size());
        // Each row is moved, not copied, into a shared const object, which the table and the
        // selection can then both refer to.
        for (molv::User& row : *rows) users.push_back(std::make_shared<const molv::User>(std::move(row)));
        // New objects: no tick of the old rows may stay on them.
        selection_.clear();
        table_->setRows(std::move(users));
        emit selectionChanged();
    });
}

UserState::Callback UserState::dialogCallback() {
    // The dialog may report after this page closed: the relay then does nothing.
    return dialogs_.relay([this](const QString&) {
        clearSelection();
        detach(getUserList());
    });
}

void UserState::clearSelection() {
    selection_.clear();
    table_->selectionReset();
}

void UserState::addUser() {
    if (!add_user::managesUsers(CurrentUser::row())) {
        refuse("noPermission");
        return;
    }
    if (opener_) opener_(std::nullopt, dialogCallback());
}

void UserState::editUser() {
    // Also guards the front() below, which needs at least one ticked user.
    if (selection_.size() != 1) return;
    const molv::User& chosen = *selection_.front();
    const std::optional<molv::User>& current = CurrentUser::row();
    // In both checks !current stands before the read through current->, so an empty optional is
    // not dereferenced when nobody is logged in.
    if (chosen.type == add_user::kSuperAdministrator && (!current || current->type != add_user::kSuperAdministrator)) {
        refuse("toastErrorEditAdmin");
        return;
    }
    // Without the right to manage users, a logged-in user with id 7 may open row 7, but row 8 is
    // refused.
    if (!add_user::managesUsers(current) && (!current || current->id != chosen.id)) {
        refuse("noPermission");
        return;
    }
    if (opener_) opener_(chosen, dialogCallback());
}

QCoro::Task<void> UserState::delUser() {
    if (deletes_.isRunning()) return nothingToDo();
    if (!add_user::managesUsers(CurrentUser::row())) {
        refuse("noPermission");
        return nothingToDo();
    }
    if (std::any_of(selection_.cbegin(), selection_.cend(),
                    [](const UserRef& u) { return u->type == add_user::kSuperAdministrator; })) {
        refuse("toastErrorDeleteAdmin");
        return nothingToDo();
    }
    std::vector<std::int64_t> ids;
    QStringList names;
    for (const UserRef& user : selection_) {
        ids.push_back(user->id);
        names << user->userName;
    }
    const std::optional<molv::User>& current = CurrentUser::row();
    // One hit refuses the whole delete, as with the super administrators above: with 4, 7 and 9
    // ticked and 7 logged in, none of the three is deleted.
    if (current && std::find(ids.cbegin(), ids.cend(), current->id) != ids.cend()) {
        refuse("userError");
        return nothingToDo();
    }
    AfterDelete afterDelete = deletes_.relay([this](std::optional<QCoro::Task<void>>& load) {
        // The ticks go before the reload starts: should that load fail, the old rows stay on show,
        // but the deleted users are no longer selected.
        clearSelection();
        load = getUserList();
    });
    // The names are captured by value, because the callback can run after this function has
    // returned and its locals are gone.
    return deletes_.run(deleteUsers(std::move(ids), std::move(afterDelete)), [this, names](bool deleted) {
        if (!deleted)
            reports_.notice(namedNotice(names, molv::tr(QStringLiteral("storeWriteFailed"))), Reports::Kind::failure);
    });
}

void UserState::onTap(int id) {
    switch (id) {
    case kAddId: addUser(); break;
    case kEditId: editUser(); break;
    case kDeleteId: detach(delUser()); break;
    default: break;
    }
}

} // namespace molv::user_page
