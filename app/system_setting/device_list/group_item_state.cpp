/*
 * Holds the values of the group editor and saves them. submitAdd checks the form and hands copies
 * to save, which runs store in one transaction and turns an exception into the outcome `failed`;
 * the result comes back as a notice or closes the editor. When the name is taken or the user's
 * list is full, store returns without a commit, and nothing is kept. Once closed_ is set, no
 * further save starts.
 */
#include "app/system_setting/device_list/group_item_state.h"

#include "app/authentication/current_user.h"
#include "app/authentication/user_group_list.h"
#include "app/databases/logs_code.h"
#include "app/request/printer_name.h"
#include "app/src/generated/prisma/app_prisma_client.h"
#include "app/src/generated/prisma/store_transaction.h"
#include "app/tool/console.h"
#include "app/tool/log.h"
#include "app/widgets/dialog/dialog_support.h"
#include "platform/core/translator.h"
#include "platform/engine/nothing_to_do.h"

#include <stdexcept>
#include <utility>

namespace molv {

namespace group_item {

// A group stores just the position in this list, so another order would give the stored groups
// other kinds.
QStringList kindNames() {
    return {QStringLiteral("USB"), QStringLiteral("COM"), molv::tr(QStringLiteral("Ethernet")),
            QStringLiteral("Broadcast")};
}

QString kindText(std::int64_t type) {
    const QStringList names = kindNames();
    // Type 3 gives "Broadcast", while 4 and -1 come back as the texts "4" and "-1".
    return type >= 0 && type < names.size() ? names[static_cast<int>(type)] : QString::number(type);
}

Form fromGroup(const TbGroup& group) {
    return Form{group.name, group.type, group.ipStart.value_or(QString()), group.ipEnd.value_or(QString())};
}

namespace {

std::function<QCoro::Task<void>()>& beforeCreate() {
    static std::function<QCoro::Task<void>()> hook;
    return hook;
}

QList<std::int64_t> withGroup(QList<std::int64_t> ids, std::int64_t id) {
    ids.append(id);
    return ids;
}

} // namespace

void setBeforeCreateForTests(std::function<QCoro::Task<void>()> hook) {
    beforeCreate() = std::move(hook);
}

// The client and the form are taken by value: the coroutine may still run when the caller's own
// objects are gone.
QCoro::Task<Outcome> store(std::shared_ptr<AppPrismaClient> client, Form form, std::optional<std::int64_t> editedId) {
    // The user is read before the first wait, so a new group goes to whoever was logged in when
    // the save began. An edit needs no user; for a new group the check below is what allows the
    // later uses of `current->id`.
    const std::optional<User> current = CurrentUser::row();
    if (!editedId && !current) throw std::runtime_error("nobody is logged in to receive the new group");
    // The name check, the write and the user's list are one step: another workstation that adds or
    // renames a group waits at the lock until this one is stored whole or not at all.
    const StoreTransaction transaction = co_await StoreTransaction::begin(client);
    co_await transaction.lockGroupWrites();
    const TbGroupHandle groups = transaction.tbGroup();
    // Named arguments: g++ 12 destroys a temporary inside a co_await expression twice.
    TbGroupWhereInput byName;
    byName.name = StringFilter{form.name};
    const std::optional<TbGroup> sameName = co_await groups.findFirst(byName);
    if (!editedId) {
        if (sameName) co_return Outcome::repeatedName;
        if (beforeCreate()) {
            // The hook is emptied before it is awaited, so it serves one save; the local copy
            // keeps it alive across the wait.
            const std::function<QCoro::Task<void>()> hook = std::exchange(beforeCreate(), {});
            co_await hook();
        }
        console::print(QStringLiteral("item.type ") + QString::number(form.type) + QStringLiteral(" item.name ") +
                       form.name + u' ');
        const TbGroupCreateInput row{form.name, form.type, form.ipStart, form.ipEnd};
        const std::optional<TbGroup> created = co_await groups.create(row);
        if (!created) throw std::runtime_error("the store gave no created group");
        const std::int64_t id = created->id;
        const user_group_list::Written list = co_await user_group_list::change(
            transaction, current->id, [id](QList<std::int64_t> ids) { return withGroup(std::move(ids), id); });
        // The group has already been created at this point, but leaving without a commit drops it
        // too, so a full list leaves no group behind.
        if (list.outcome == user_group_list::Outcome::full) co_return Outcome::listFull;
        // CurrentUser is set after the commit, so that it does not show a group list the store has
        // not kept.
        co_await transaction.commit();
        // A log-out and another login while this ran: the new user's row must stay.
        const std::optional<User> now = CurrentUser::row();
        if (now && now->id == current->id) CurrentUser::set(list.row);
        co_return Outcome::stored;
    }
    // The row found may be the edited one: saving group 7 under its old name finds row 7 and goes
    // on, whereas finding row 9 means that the name is taken.
    if (sameName && sameName->id != *editedId) co_return Outcome::repeatedName;
    TbGroupUpdateInput change;
    change.name = StringFieldUpdateOperationsInput{form.name};
    change.type = IntFieldUpdateOperationsInput{form.type, {}, {}, {}, {}};
    change.ipStart = NullableStringFieldUpdateOperationsInput{form.ipStart};
    change.ipEnd = NullableStringFieldUpdateOperationsInput{form.ipEnd};
    const TbGroupWhereUniqueInput which{*editedId};
    const std::optional<TbGroup> written = co_await groups.update(change, which);
    if (!written) throw std::runtime_error("the edited group is gone");
    co_await transaction.commit();
    co_return Outcome::stored;
}

} // namespace group_item

namespace {

enum class SaveOutcome { stored, repeatedName, listFull, failed };

// The save on its own copies. A click outside closes the editor while the store works: what the
// save stored still reaches the group dialog through callback and the operation log.
QCoro::Task<SaveOutcome> save(group_item::Form form, std::optional<std::int64_t> editedId,
                              GroupItemState::Callback callback) {
    // Stays empty when a std::exception ends the try block, also one from getting the client;
    // empty then means `failed`.
    std::optional<group_item::Outcome> outcome;
    try {
        std::shared_ptr<AppPrismaClient> client = dialog_support::storeClient();
        outcome = co_await group_item::store(std::move(client), form, editedId);
    } catch (const std::exception& e) {
        log::debugLog(dialog_support::storeFailure(QStringLiteral("GroupItem: the save of a group stopped"), e));
    }
    if (!outcome) co_return SaveOutcome::failed;
    if (*outcome == group_item::Outcome::repeatedName) co_return SaveOutcome::repeatedName;
    if (*outcome == group_item::Outcome::listFull) co_return SaveOutcome::listFull;
    LogsCode::dataBaseLog(1, form.name);
    if (callback) callback(QString());
    co_return SaveOutcome::stored;
}

} // namespace

GroupItemState::GroupItemState(Callback callback, std::optional<TbGroup> group, QObject* parent)
    : QObject(parent), callback_(std::move(callback)), group_(std::move(group)), kindNames_(group_item::kindNames()) {
    // Without a group to edit, the form keeps its defaults: an empty name and type 0, which is
    // USB.
    if (group_) form_ = group_item::fromGroup(*group_);
}

void GroupItemState::setName(const QString& name) {
    form_.name = name;
    emit changed();
}

void GroupItemState::checkBox(int kind) {
    if (kind < 0 || kind >= kindNames_.size()) return;
    form_.type = kind;
    emit changed();
}

QCoro::Task<void> GroupItemState::submitAdd() {
    // A second press on confirm during a save must not start another one for the same input.
    if (saves_.isRunning() || closed_) return nothingToDo();
    if (form_.name.isEmpty()) {
        reports_.notice(molv::tr(QStringLiteral("errorGroupName")));
        return nothingToDo();
    }
    const std::optional<std::int64_t> editedId = group_ ? std::optional<std::int64_t>(group_->id) : std::nullopt;
    return saves_.run(save(form_, editedId, callback_), [this](SaveOutcome outcome) {
        if (outcome == SaveOutcome::failed)
            reports_.notice(namedNotice({form_.name}, molv::tr(QStringLiteral("storeWriteFailed"))),
                            Reports::Kind::failure);
        if (outcome == SaveOutcome::repeatedName) reports_.notice(molv::tr(QStringLiteral("repeatGroup")));
        if (outcome == SaveOutcome::listFull)
            reports_.notice(namedNotice({form_.name}, molv::tr(QStringLiteral("groupListFull"))),
                            Reports::Kind::failure);
        // A stored group closes the editor; after the other outcomes it stays open with its input
        // for another try.
        if (outcome == SaveOutcome::stored) close();
    });
}

void GroupItemState::back() {
    if (saves_.isRunning()) return;
    close();
}

void GroupItemState::close() {
    if (closed_) return;
    // Set before the signal, so that a slot which calls back or submitAdd in answer finds the
    // editor closed, and `closed` is sent once.
    closed_ = true;
    emit closed();
}

} // namespace molv
