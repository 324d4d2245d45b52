#include "app/system_setting/device_list/add_group_state.h"

#include "app/authentication/current_user.h"
#include "app/src/generated/prisma/app_prisma_client.h"
#include "app/tool/console.h"
#include "app/tool/log.h"
#include "app/tool/toast.h"
#include "app/widgets/dialog/dialog_support.h"
#include "platform/engine/detach.h"
#include "platform/ui/translator.h"

#include <QPointer>
#include <QStringList>

namespace molv {

AddGroupState::AddGroupState(QObject* parent)
    : QObject(parent), toolBar_{{QString(), QString(), QStringLiteral("addGroup"), kAddId, true},
                                {QString(), QString(), QStringLiteral("editGroup"), kEditId, true},
                                {QString(), QString(), QStringLiteral("delGroup"), kDeleteId, true}},
      table_(new add_group::GroupAbleDataTableState(&selection_, this)) {
    connect(table_, &add_group::GroupAbleDataTableState::selectionChanged, this, &AddGroupState::selectionChanged);
}

void AddGroupState::initState() {
    detach(loadShown());
}

QCoro::Task<void> AddGroupState::loadShown() {
    QPointer<AddGroupState> self(this);
    try {
        co_await getGroupList();
    } catch (const std::exception& e) {
        log::debugLog(dialog_support::storeFailure(QStringLiteral("AddGroup: the groups could not be read"), e));
        if (self) showToast(molv::tr(QStringLiteral("storeReadFailed")));
    }
}

QCoro::Task<void> AddGroupState::getGroupList() {
    QPointer<AddGroupState> self(this);
    const quint64 load = ++loads_;
    const std::shared_ptr<AppPrismaClient> client = dialog_support::storeClient();
    const TbGroupHandle handle = client->tbGroup();
    std::vector<TbGroup> rows = co_await handle.findMany();
    if (!self || load != loads_) co_return;
    const std::optional<User>& user = CurrentUser::row();
    console::print(QStringLiteral("当前groupId为 ") + (user ? user->groupIds : QString()));
    QStringList shown;
    std::vector<add_group::GroupRef> groups;
    groups.reserve(rows.size());
    for (TbGroup& row : rows) {
        shown << QString::number(row.id) + u':' + row.name;
        groups.push_back(std::make_shared<const TbGroup>(std::move(row)));
    }
    console::print(QStringLiteral("dataList ") + shown.join(QStringLiteral(", ")));
    // New objects: no tick of the old rows may stay on them.
    selection_.clear();
    table_->setRows(std::move(groups));
    emit selectionChanged();
}

GroupItemState::Callback AddGroupState::editorCallback() {
    QPointer<AddGroupState> self(this);
    return [self](const QString&) {
        if (!self) return;
        self->clearSelection();
        detach(self->loadShown());
    };
}

void AddGroupState::clearSelection() {
    selection_.clear();
    table_->selectionReset();
}

void AddGroupState::addGroup() {
    if (opener_) opener_(std::nullopt, editorCallback());
}

void AddGroupState::editGroup() {
    if (selection_.size() != 1) return;
    if (opener_) opener_(*selection_.front(), editorCallback());
}

QCoro::Task<void> AddGroupState::delGroup() {
    if (deleting_) co_return;
    QPointer<AddGroupState> self(this);
    deleting_ = true;
    std::vector<std::int64_t> ids;
    for (const add_group::GroupRef& group : selection_) ids.push_back(group->id);
    bool deleted = false;
    try {
        if (!ids.empty()) {
            const std::shared_ptr<AppPrismaClient> client = dialog_support::storeClient();
            const TbGroupHandle handle = client->tbGroup();
            TbGroupWhereInput ticked;
            ticked.id = IntFilter{ids};
            co_await handle.deleteMany(ticked);
        }
        deleted = true;
        if (self) {
            clearSelection();
            co_await getGroupList();
        }
    } catch (const std::exception& e) {
        log::debugLog(dialog_support::storeFailure(QStringLiteral("AddGroup: the delete of groups stopped"), e));
        if (self) showToast(molv::tr(deleted ? QStringLiteral("storeReadFailed") : QStringLiteral("storeWriteFailed")));
    }
    if (self) deleting_ = false;
}

void AddGroupState::onTap(int id) {
    switch (id) {
    case kAddId: addGroup(); break;
    case kEditId: editGroup(); break;
    case kDeleteId: detach(delGroup()); break;
    default: break;
    }
}

} // namespace molv
