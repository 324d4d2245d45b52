/*
 * Keeps the group dialog's rows and ticks and runs its loads and deletes. Rows reach the table
 * through showRows from two kinds of load: loadShown, which reports a failure itself, and
 * getGroupList, which the delete waits for. The selection is shared with the table by pointer, so
 * code here that empties it must also tell the table.
 */
#include "app/system_setting/device_list/add_group_state.h"

#include "app/authentication/current_user.h"
#include "app/request/printer_name.h"
#include "app/src/generated/prisma/app_prisma_client.h"
#include "app/tool/console.h"
#include "app/tool/log.h"
#include "app/widgets/dialog/dialog_support.h"
#include "platform/core/translator.h"
#include "platform/engine/detach.h"
#include "platform/engine/nothing_to_do.h"

#include <QStringList>
#include <optional>

namespace molv {
namespace {

// After the delete: the owner empties its selection and hands back the reload it started, which
// the delete waits for.
using AfterDelete = std::function<void(std::optional<QCoro::Task<void>>& load)>;

enum class DeleteOutcome { done, writeFailed, readFailed };

// Takes the ids by value, so they live in the coroutine's frame while the ticks may change. The
// owner is reached only through afterDelete, not through a pointer of its own.
QCoro::Task<DeleteOutcome> deleteGroups(std::vector<std::int64_t> ids, AfterDelete afterDelete) {
    bool deleted = false;
    try {
        if (!ids.empty()) {
            const std::shared_ptr<AppPrismaClient> client = dialog_support::storeClient();
            const TbGroupHandle handle = client->tbGroup();
            TbGroupWhereInput ticked;
            ticked.id = IntFilter{ids};
            co_await handle.deleteMany(ticked);
        }
        // Set between the two halves so that the catch can tell them apart: a throw from
        // deleteMany ends as writeFailed, one from the reload as readFailed. With no ids the store
        // is not asked to delete, yet the reload still runs.
        deleted = true;
        std::optional<QCoro::Task<void>> load;
        afterDelete(load);
        // The optional stays empty when afterDelete hands back no load, and then there is nothing
        // to wait for.
        if (load) co_await std::move(*load);
        co_return DeleteOutcome::done;
    } catch (const std::exception& e) {
        log::debugLog(dialog_support::storeFailure(QStringLiteral("AddGroup: the delete of groups stopped"), e));
    }
    co_return deleted ? DeleteOutcome::readFailed : DeleteOutcome::writeFailed;
}

} // namespace

// selection_ is declared before table_, so it is already constructed when the table receives its
// address. Keep that order in the class.
AddGroupState::AddGroupState(QObject* parent)
    : QObject(parent), toolBar_{{QString(), QString(), QStringLiteral("addGroup"), kAddId, true},
                                {QString(), QString(), QStringLiteral("editGroup"), kEditId, true},
                                {QString(), QString(), QStringLiteral("delGroup"), kDeleteId, true}},
      table_(new add_group::GroupAbleDataTableState(&selection_, this)) {
    connect(table_, &add_group::GroupAbleDataTableState::selectionChanged, this, &AddGroupState::selectionChanged);
}

void AddGroupState::initState() {
    loadShown();
}

void AddGroupState::loadShown() {
    // An empty optional means the read failed and leaves the table alone. An empty vector is a
    // store without groups and does empty the table.
    loads_.start(dialog_support::groupRowsOrNothing(QStringLiteral("AddGroup")),
                 [this](std::optional<std::vector<TbGroup>> rows) {
                     if (rows)
                         showRows(std::move(*rows));
                     else
                         reports_.notice(molv::tr(QStringLiteral("storeReadFailed")), Reports::Kind::failure);
                 });
}

// Reads with groupRows, not groupRowsOrNothing, so that a store error is thrown to whoever awaits;
// deleteGroups turns it into readFailed.
QCoro::Task<void> AddGroupState::getGroupList() {
    return loads_.run(dialog_support::groupRows(), [this](std::vector<TbGroup> rows) { showRows(std::move(rows)); });
}

void AddGroupState::showRows(std::vector<TbGroup> rows) {
    const std::optional<User>& user = CurrentUser::row();
    console::print(QStringLiteral("当前groupId为 ") + (user ? user->groupIds : QString()));
    QStringList shown;
    std::vector<add_group::GroupRef> groups;
    groups.reserve(rows.size());
    for (TbGroup& row : rows) {
        // The name is read before the row is moved into its shared object on the next step; the
        // other way round it would be read from a moved-from row.
        shown << QString::number(row.id) + u':' + row.name;
        groups.push_back(std::make_shared<const TbGroup>(std::move(row)));
    }
    console::print(QStringLiteral("dataList ") + shown.join(QStringLiteral(", ")));
    // New objects: no tick of the old rows may stay on them.
    selection_.clear();
    table_->setRows(std::move(groups));
    // The selection was emptied directly and not by a tap on a row, so the signal is sent by hand;
    // the tool bar depends on it.
    emit selectionChanged();
}

GroupItemState::Callback AddGroupState::editorCallback() {
    // An editor may report after this dialog closed: the relay then does nothing.
    return editors_.relay([this](const QString&) {
        clearSelection();
        loadShown();
    });
}

void AddGroupState::clearSelection() {
    selection_.clear();
    table_->selectionReset();
}

void AddGroupState::addGroup() {
    if (opener_) opener_(std::nullopt, editorCallback());
}

void AddGroupState::editGroup() {
    // With no tick front() would be invalid, and with two it would quietly edit the first. The
    // editor receives a copy of the group, not the shared row object.
    if (selection_.size() != 1) return;
    if (opener_) opener_(*selection_.front(), editorCallback());
}

QCoro::Task<void> AddGroupState::delGroup() {
    // The ticks stay until the store has deleted, so a second tap during that time would send the
    // same ids again.
    if (deletes_.isRunning()) return nothingToDo();
    std::vector<std::int64_t> ids;
    // Collected now because ticks can change while the delete runs, and a failure notice must name
    // the groups that were asked for.
    QStringList names; // as the table shows them
    for (const add_group::GroupRef& group : selection_) {
        ids.push_back(group->id);
        names << molv::tr(group->name);
    }
    AfterDelete afterDelete = deletes_.relay([this](std::optional<QCoro::Task<void>>& load) {
        clearSelection();
        load = getGroupList();
    });
    // Only a failed write names the groups. After readFailed they are already deleted, so the
    // notice speaks of the reading alone.
    return deletes_.run(deleteGroups(std::move(ids), std::move(afterDelete)), [this, names](DeleteOutcome outcome) {
        if (outcome == DeleteOutcome::writeFailed)
            reports_.notice(namedNotice(names, molv::tr(QStringLiteral("storeWriteFailed"))), Reports::Kind::failure);
        if (outcome == DeleteOutcome::readFailed)
            reports_.notice(molv::tr(QStringLiteral("storeReadFailed")), Reports::Kind::failure);
    });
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
