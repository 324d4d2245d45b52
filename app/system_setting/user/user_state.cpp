#include "app/system_setting/user/user_state.h"

#include "app/authentication/current_user.h"
#include "app/src/generated/prisma/app_prisma_client.h"
#include "app/tool/log.h"
#include "app/tool/toast.h"
#include "app/widgets/add_user/add_user_state.h"
#include "app/widgets/dialog/dialog_support.h"
#include "platform/engine/detach.h"
#include "platform/ui/translator.h"

#include <QPointer>
#include <algorithm>

namespace molv::user_page {

namespace {
void toast(const char* key) {
    showToast(molv::tr(QString::fromLatin1(key)));
}
} // namespace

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
    QPointer<UserState> self(this);
    const quint64 load = ++loads_;
    const std::shared_ptr<AppPrismaClient> client = dialog_support::storeClient();
    const UserHandle handle = client->user();
    std::vector<molv::User> rows = co_await handle.findMany();
    if (!self || load != loads_) co_return;
    std::vector<UserRef> users;
    users.reserve(rows.size());
    for (molv::User& row : rows) users.push_back(std::make_shared<const molv::User>(std::move(row)));
    // New objects: no tick of the old rows may stay on them.
    selection_.clear();
    table_->setRows(std::move(users));
    emit selectionChanged();
}

UserState::Callback UserState::dialogCallback() {
    QPointer<UserState> self(this);
    return [self](const QString&) {
        if (!self) return;
        self->clearSelection();
        detach(self->getUserList());
    };
}

void UserState::clearSelection() {
    selection_.clear();
    table_->selectionReset();
}

void UserState::addUser() {
    if (!add_user::managesUsers(CurrentUser::row())) {
        toast("noPermission");
        return;
    }
    if (opener_) opener_(std::nullopt, dialogCallback());
}

void UserState::editUser() {
    if (selection_.size() != 1) return;
    const molv::User& chosen = *selection_.front();
    const std::optional<molv::User>& current = CurrentUser::row();
    if (chosen.type == add_user::kSuperAdministrator && (!current || current->type != add_user::kSuperAdministrator)) {
        toast("toastErrorEditAdmin");
        return;
    }
    if (!add_user::managesUsers(current) && (!current || current->id != chosen.id)) {
        toast("noPermission");
        return;
    }
    if (opener_) opener_(chosen, dialogCallback());
}

QCoro::Task<void> UserState::delUser() {
    if (deleting_) co_return;
    if (!add_user::managesUsers(CurrentUser::row())) {
        toast("noPermission");
        co_return;
    }
    if (std::any_of(selection_.cbegin(), selection_.cend(),
                    [](const UserRef& u) { return u->type == add_user::kSuperAdministrator; })) {
        toast("toastErrorDeleteAdmin");
        co_return;
    }
    std::vector<std::int64_t> ids;
    for (const UserRef& user : selection_) ids.push_back(user->id);
    const std::optional<molv::User>& current = CurrentUser::row();
    if (current && std::find(ids.cbegin(), ids.cend(), current->id) != ids.cend()) {
        toast("userError");
        co_return;
    }
    QPointer<UserState> self(this);
    deleting_ = true;
    try {
        if (!ids.empty()) {
            const std::shared_ptr<AppPrismaClient> client = dialog_support::storeClient();
            const UserHandle handle = client->user();
            UserWhereInput ticked;
            ticked.id = IntFilter{ids};
            co_await handle.deleteMany(ticked);
        }
        if (self) {
            clearSelection();
            co_await getUserList();
        }
    } catch (const std::exception& e) {
        log::debugLog(dialog_support::storeFailure(QStringLiteral("User: the delete of users stopped"), e));
    }
    if (self) deleting_ = false;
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
