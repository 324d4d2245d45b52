// The group editor: its kinds and check boxes, the name limit, and the save against SQLite and the
// test MariaDB (name rules, the append to the user's groups, the busy flag, store errors).
#include "app/system_setting/device_list/group_item.h"

#include "app/system_setting/device_list/add_group.h"

#include "app/authentication/user_group_list.h"
#include "app/widgets/add_user/add_user_state.h"

#include "app/widgets/controls/input_widget.h"
#include "app/widgets/controls/ins_button.h"
#include "platform/core/translator.h"
#include "tests/app/system_setting/device_list/group_store_fixture.h"
#include "tests/support/report_log.h"
#include "tests/support/wait.h"

#include <QCheckBox>
#include <QCoroTimer>
#include <QLineEdit>
#include <QTest>

namespace molv {
namespace {

// Kinds 0 to 3 have a name and any other number is shown as its digits, so a row with an
// unexpected type such as 4 or -1 still gets a readable text.
TEST(GroupKinds, FixedTextsAndTheTranslatedEthernet) {
    test::useBuiltTranslations();
    const struct {
        std::int64_t type;
        QString text;
    } cases[] = {
        {0, QStringLiteral("USB")},       {1, QStringLiteral("COM")}, {2, molv::tr(QStringLiteral("Ethernet"))},
        {3, QStringLiteral("Broadcast")}, {4, QStringLiteral("4")},   {-1, QStringLiteral("-1")}};
    for (const auto& c : cases) EXPECT_EQ(group_item::kindText(c.type), c.text) << c.type;
    // The list has to follow the language in use at the time of the call, so the locale is
    // switched between the two checks.
    ASSERT_TRUE(Translator::instance().setLocale(QStringLiteral("zh_CN")));
    EXPECT_EQ(group_item::kindNames(),
              (QStringList{QStringLiteral("USB"), QStringLiteral("COM"), molv::tr(QStringLiteral("Ethernet")),
                           QStringLiteral("Broadcast")}));
    // Both sides of the list comparison go through the translator and would agree even if the
    // entry were missing. This line shows that the Chinese text really differs from the key.
    EXPECT_NE(group_item::kindText(2), QStringLiteral("Ethernet"));
    // The translator is one shared instance, so the language is put back for the tests that run
    // after this one.
    Translator::instance().setLocale(QStringLiteral("en_US"));

    // Addresses that are null in the row become empty texts in the form, so the form itself has no
    // null state.
    EXPECT_EQ(group_item::fromGroup(TbGroup{4, QStringLiteral("Hall"), 2, std::nullopt, std::nullopt}),
              (group_item::Form{QStringLiteral("Hall"), 2, QString(), QString()}));
    EXPECT_EQ(group_item::fromGroup(
                  TbGroup{4, QStringLiteral("Hall"), 2, QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.9")})
                  .ipEnd,
              QStringLiteral("10.0.0.9"));
}

TEST(GroupItemView, ATapOnTheTickedKindKeepsItAndTheNameStopsAtSixteen) {
    test::useBuiltTranslations();
    GroupItem editor({}, std::nullopt);
    editor.show();
    const QList<QCheckBox*> boxes = editor.kindBoxes();
    ASSERT_EQ(boxes.size(), 4);
    EXPECT_EQ(boxes[2]->text(), molv::tr(QStringLiteral("Ethernet")));
    EXPECT_TRUE(boxes[0]->isChecked()) << "a new group starts as USB";
    // A plain check box clears itself on a second click, so the editor has to tick it again;
    // otherwise no kind would be selected while the form still says 0.
    boxes[0]->click();
    EXPECT_TRUE(boxes[0]->isChecked());
    EXPECT_EQ(editor.state()->form().type, 0);
    boxes[3]->click();
    EXPECT_EQ(editor.state()->form().type, 3);
    // The four boxes act as one choice: after the click on box 3 the earlier tick on box 0 must be
    // gone.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(boxes[i]->isChecked(), i == 3) << i;
    // The boxes cover kinds 0 to 3. A number outside that range is ignored and the last valid
    // choice stays.
    editor.state()->checkBox(9);
    EXPECT_EQ(editor.state()->form().type, 3);

    // Seventeen letters are typed, one more than the limit. The final Q is dropped, and the field
    // and the form must agree on the sixteen that remain.
    QTest::keyClicks(editor.nameInput()->field(), QStringLiteral("ABCDEFGHIJKLMNOPQ"));
    EXPECT_EQ(editor.nameInput()->text(), QStringLiteral("ABCDEFGHIJKLMNOP"));
    EXPECT_EQ(editor.state()->form().name, QStringLiteral("ABCDEFGHIJKLMNOP"));
}

// Each test here runs once per store. Tests make an editor with editor(), fill it in and call
// submit(), then compare the notices, the callbacks and the stored rows.
class GroupItemStore : public test::GroupStore {
protected:
    void TearDown() override {
        // The log was built on the state's reports and the state saves to the store, so both go
        // before the base class takes its own parts down.
        log.reset();
        state.reset();
        test::GroupStore::TearDown();
    }
    // Without a group the state adds a new one; with a group it edits that row. Each call replaces
    // the previous state and log, so a reference from an earlier call must not be used afterwards,
    // while callbacks keeps its entries until a test clears it.
    GroupItemState& editor(std::optional<TbGroup> group = std::nullopt) {
        state = std::make_unique<GroupItemState>([this](const QString& t) { callbacks << t; }, std::move(group));
        log = std::make_unique<test::ReportLog>(state->reports());
        return *state;
    }
    // Returns only when the save has ended, so the checks after it need no waiting. It acts on the
    // state made by the latest editor() call.
    void submit() { test::await(state->submitAdd()); }

    std::unique_ptr<GroupItemState> state;
    // What the editor made last reports.
    std::unique_ptr<test::ReportLog> log;
    // One entry for each call of the editor's callback. A stored save is expected to add a single
    // empty text, a refused or failed one nothing.
    QStringList callbacks;
};

TEST_P(GroupItemStore, NewGroupNameRules) {
    // Kitchen is written straight through the client, so the name exists without an editor save
    // having touched the user's list.
    test::await(
        store.client().tbGroup().create(TbGroupCreateInput{QStringLiteral("Kitchen"), 1, std::nullopt, std::nullopt}));
    // The rows build on each other, as each stored name stays for the next. An empty name is
    // refused, but three spaces count as a name and are kept untrimmed.
    const struct {
        QString name;
        const char* toast; // empty: stored
    } cases[] = {
        {QString(), "errorGroupName"},
        {QStringLiteral("Kitchen"), "repeatGroup"},
        {QStringLiteral("defaultGroupName"), "repeatGroup"},
        // MariaDB's name look-up ignores case.
        {QStringLiteral("KITCHEN"), mariaDb() ? "repeatGroup" : ""},
        {QStringLiteral("   "), ""},
        {QStringLiteral("Line 2"), ""},
    };
    for (const auto& c : cases) {
        callbacks.clear();
        GroupItemState& e = editor();
        e.setName(c.name);
        e.checkBox(2);
        submit();
        // An empty C string starts with its terminator, so "" means stored, while "repeatGroup"
        // starts with a letter and means refused.
        const bool stored = *c.toast == '\0';
        EXPECT_EQ(log->notices, stored ? QStringList{} : QStringList{molv::tr(QString::fromLatin1(c.toast))})
            << c.name.toStdString();
        // A refused name leaves the editor open so that it can be corrected; only a stored one
        // closes it.
        EXPECT_EQ(e.isClosed(), stored) << c.name.toStdString();
        EXPECT_EQ(callbacks, stored ? QStringList{QString()} : QStringList{}) << c.name.toStdString();
    }
    QStringList names;
    for (const TbGroup& g : groups()) names << g.name;
    // The groups are expected in the order they were added, with the default group first. SQLite
    // ends with five names, and MariaDB with four because it refused KITCHEN.
    QStringList expected{QStringLiteral("defaultGroupName"), QStringLiteral("Kitchen"), QStringLiteral("KITCHEN"),
                         QStringLiteral("   "), QStringLiteral("Line 2")};
    if (mariaDb()) expected.removeAll(QStringLiteral("KITCHEN"));
    EXPECT_EQ(names, expected);
    const TbGroup line = groupNamed(QStringLiteral("Line 2")).value();
    EXPECT_EQ(line.type, 2);
    // An optional without a value would not equal QString(), so this proves that a new group gets
    // empty addresses and not null ones.
    EXPECT_EQ(line.ipStart, QString());
    EXPECT_EQ(line.ipEnd, QString());
    // The spaces around the name match it as a whole word within the entry, and one match means
    // the save was logged once.
    EXPECT_EQ(test::operationLog(1).filter(QStringLiteral(" Line 2 ")).size(), 1);
}

TEST_P(GroupItemStore, NewGroupIsAppendedToTheUsersGroupsAsTheStoreHasThem) {
    const User admin = *CurrentUser::row();
    // Another workstation changed the row after this login read it; an id that is not a number is
    // dropped.
    setGroupIds(admin.id, QStringLiteral("1,x,7"));
    // Checks the setup: the store now holds a newer list than the row kept in memory. Without that
    // difference the test could not tell which of the two the save extends.
    ASSERT_EQ(CurrentUser::row()->groupIds, admin.groupIds);
    GroupItemState& e = editor();
    e.setName(QStringLiteral("Kitchen"));
    submit();
    const TbGroup kitchen = groupNamed(QStringLiteral("Kitchen")).value();
    const User after = userNamed(QStringLiteral("admin")).value();
    // The 7 survives only if the save reads the list from the store and not from memory. With a
    // new id of 2 the result would be "1,7,2", the x having been left out.
    EXPECT_EQ(after.groupIds, QStringLiteral("1,7,") + QString::number(kitchen.id));
    // The row in memory is replaced by the stored one, so the next reader sees the new group
    // without logging in again.
    EXPECT_EQ(CurrentUser::row(), after);

    // With an empty list the result must be the new id alone, with no comma in front.
    setGroupIds(admin.id, QString());
    CurrentUser::set(userNamed(QStringLiteral("admin")).value());
    editor().setName(QStringLiteral("Hall"));
    submit();
    EXPECT_EQ(CurrentUser::row()->groupIds, QString::number(groupNamed(QStringLiteral("Hall"))->id));
    EXPECT_EQ(userNamed(QStringLiteral("admin"))->groupIds, CurrentUser::row()->groupIds);
}

TEST_P(GroupItemStore, EditCollidesOnlyWithAnotherGroup) {
    const TbGroup kitchen = store.addGroup(QStringLiteral("Kitchen"), 1);
    const TbGroup hall = *test::await(store.client().tbGroup().create(
        TbGroupCreateInput{QStringLiteral("Hall"), 2, QStringLiteral("10.0.0.1"), std::nullopt}));
    const QString groupIdsBefore = CurrentUser::row()->groupIds;
    const struct {
        TbGroup group;
        QString name;
        int type;
        // Whether the save goes through depends on the store for "kitchen": SQLite sees a new
        // name, MariaDB sees the existing Kitchen.
        bool stored;
    } cases[] = {
        {hall, QStringLiteral("Hall"), 3, true}, // its own name, only the kind changes
        {hall, QStringLiteral("Kitchen"), 3, false},
        {hall, QStringLiteral("kitchen"), 3, !mariaDb()},
        {kitchen, QStringLiteral("KITCHEN"), 1, true}, // on MariaDB the look-up finds the group itself
    };
    for (const auto& c : cases) {
        // The row is read again for each case so that the editor starts from what earlier cases
        // stored. The copy taken at the start is used only when that name is no longer found.
        GroupItemState& e = editor(groupNamed(c.group.name).value_or(c.group));
        e.setName(c.name);
        e.checkBox(c.type);
        submit();
        EXPECT_EQ(log->notices, c.stored ? QStringList{} : QStringList{molv::tr(QStringLiteral("repeatGroup"))})
            << c.name.toStdString();
        EXPECT_EQ(e.isClosed(), c.stored) << c.name.toStdString();
    }
    // Only SQLite accepted the rename to "kitchen", so the same row has to be looked up under a
    // different name on each store. The id check below confirms it was updated in place.
    const std::optional<TbGroup> hallAfter = groupNamed(mariaDb() ? QStringLiteral("Hall") : QStringLiteral("kitchen"));
    ASSERT_TRUE(hallAfter);
    EXPECT_EQ(hallAfter->id, hall.id);
    EXPECT_EQ(hallAfter->type, 3);
    EXPECT_EQ(hallAfter->ipStart, QStringLiteral("10.0.0.1")) << "the address the editor does not show stays";
    EXPECT_EQ(hallAfter->ipEnd, QString()) << "a missing address is written as the empty text";
    EXPECT_EQ(groupNamed(QStringLiteral("KITCHEN"))->id, kitchen.id);
    // The default group, Kitchen and Hall: an edit changes a row and must not add one.
    EXPECT_EQ(groups().size(), 3u);
    EXPECT_EQ(CurrentUser::row()->groupIds, groupIdsBefore) << "an edit adds no group to the user";
}

TEST_P(GroupItemStore, ASecondConfirmWhileSavingDoesNothing) {
    GroupItemState& e = editor();
    e.setName(QStringLiteral("Kitchen"));
    // A QCoro task starts running when it is called and returns at its first wait, so the busy
    // flag is already set on the next line without any event loop.
    QCoro::Task<void> first = e.submitAdd();
    ASSERT_TRUE(e.isBusy());
    QCoro::Task<void> second = e.submitAdd();
    // The second call finds the flag set and finishes without waiting for anything, which is why
    // its task is ready at once.
    EXPECT_TRUE(second.isReady());
    e.back();
    EXPECT_FALSE(e.isClosed()) << "cancel waits for the save";
    test::await(std::move(first));
    test::await(std::move(second));
    EXPECT_TRUE(e.isClosed());
    EXPECT_EQ(groups().size(), 2u);
    EXPECT_EQ(callbacks.size(), 1);
    // One comma means two ids, the default group and Kitchen. A second append would give two
    // commas.
    EXPECT_EQ(CurrentUser::row()->groupIds.count(u','), 1) << CurrentUser::row()->groupIds.toStdString();
    EXPECT_EQ(test::operationLog(1).filter(QStringLiteral(" Kitchen ")).size(), 1);
}

TEST_P(GroupItemStore, StoreErrorsKeepTheEditorOpen) {
    // The edited group was deleted meanwhile: the update fails.
    const TbGroup kitchen = store.addGroup(QStringLiteral("Kitchen"), 1);
    test::await(store.client().tbGroup().deleteMany(TbGroupWhereInput{IntFilter{{kitchen.id}}, std::nullopt}));
    // The editor gets the copy of the row read before the deletion, as a console would that had
    // opened it earlier.
    GroupItemState& edit = editor(kitchen);
    edit.setName(QStringLiteral("Hall"));
    submit();
    EXPECT_FALSE(edit.isClosed());
    EXPECT_FALSE(edit.isBusy());
    // The notice uses the name that was typed, Hall, and not the former name Kitchen.
    EXPECT_EQ(log->notices, QStringList{QStringLiteral("Hall: ") + molv::tr(QStringLiteral("storeWriteFailed"))})
        << "a failed save is never silent, and names the group";
    EXPECT_EQ(edit.form().name, QStringLiteral("Hall")) << "what was typed stays";
    EXPECT_TRUE(callbacks.isEmpty());
    EXPECT_TRUE(debugLog().contains(QStringLiteral("GroupItem: the save of a group stopped")))
        << debugLog().toStdString();
    EXPECT_FALSE(groupNamed(QStringLiteral("Hall")));

    // The logged-in user's row is gone: the group and its place in a list are one step, so nothing
    // is stored and the editor stays open.
    const User admin = *CurrentUser::row();
    // An id 100 above the admin's stands for a user without a row in the store. The append to the
    // list then fails after the name itself was found acceptable.
    CurrentUser::set(User{admin.id + 100, QStringLiteral("ghost"), QString(), QString(), 1, 1, 1, QStringLiteral("1")});
    const std::optional<User> ghost = CurrentUser::row();
    GroupItemState& add = editor();
    add.setName(QStringLiteral("Line 2"));
    submit();
    EXPECT_FALSE(add.isClosed());
    EXPECT_EQ(log->notices.size(), 1) << "this save's failure, too";
    EXPECT_TRUE(callbacks.isEmpty());
    EXPECT_FALSE(groupNamed(QStringLiteral("Line 2")));
    // A failed save must leave the logged-in user in memory as it was, and below, no entry in the
    // operation log.
    EXPECT_EQ(CurrentUser::row(), ghost);
    EXPECT_TRUE(debugLog().contains(QStringLiteral("the user's row is gone")));
    EXPECT_EQ(test::operationLog().filter(QStringLiteral("Line 2")).size(), 0);
    // The logged-in user is shared state, so the real one is put back.
    CurrentUser::set(admin);
}

TEST_P(GroupItemStore, TheEditorViewSavesOnConfirmAndCancelStoresNothing) {
    // The editor may be deleted when it closes, and a QPointer then turns null instead of
    // dangling.
    QPointer<GroupItem> shown = GroupItem::open(
        &navigator, [this](const QString& t) { callbacks << t; }, std::nullopt);
    ASSERT_TRUE(shown);
    EXPECT_EQ(navigator.dialogCount(), 1);
    QTest::keyClicks(shown->nameInput()->field(), QStringLiteral("Kitchen"));
    shown->kindBoxes()[1]->click();
    shown->cancelButton()->click();
    EXPECT_EQ(navigator.dialogCount(), 0);
    EXPECT_FALSE(groupNamed(QStringLiteral("Kitchen")));

    shown = GroupItem::open(
        &navigator, [this](const QString& t) { callbacks << t; }, std::nullopt);
    QTest::keyClicks(shown->nameInput()->field(), QStringLiteral("Kitchen"));
    shown->kindBoxes()[1]->click();
    shown->confirmButton()->click();
    // The second click arrives while the first save is running and must not store the group again.
    shown->confirmButton()->click();
    // A click gives the test no task to await, so the event loop runs until the save has closed
    // the dialog, for at most 20 seconds.
    ASSERT_TRUE(QTest::qWaitFor([this] { return navigator.dialogCount() == 0; }, 20000));
    EXPECT_EQ(groupNamed(QStringLiteral("Kitchen"))->type, 1);
    EXPECT_EQ(groups().size(), 2u);
    // The list was not cleared after the cancelled round, so the single entry also shows that
    // cancel called nothing.
    EXPECT_EQ(callbacks, QStringList{QString()});
}

TEST_P(GroupItemStore, AnEditorClosedByAClickOutsideDuringTheSaveStillReloadsTheGroupDialog) {
    QPointer<AddGroup> dialog = showAddGroupDialog(&navigator, {});
    ASSERT_TRUE(dialog);
    // The dialog loads its groups in the background; the one row is the default group. Going on
    // earlier could mix up this first load with the reload checked at the end.
    MOLV_WAIT_EQ(dialog->state()->groups().size(), 1u);
    dialog->state()->onTap(AddGroupState::kAddId);
    ASSERT_EQ(navigator.dialogCount(), 2);
    auto* shown = qobject_cast<GroupItem*>(navigator.topDialog());
    ASSERT_TRUE(shown);
    QTest::keyClicks(shown->nameInput()->field(), QStringLiteral("Kitchen"));
    shown->confirmButton()->click();
    // The click outside has to fall within the save, otherwise the test would only close an idle
    // editor.
    ASSERT_TRUE(shown->state()->isBusy());
    // The barrier around the editor takes the click.
    QTest::mouseClick(shown->parentWidget(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(navigator.dialogCount(), 1) << "the click outside closed the editor";
    // Closing the editor does not stop its save: the row still arrives, and the dialog below must
    // then reload from one group to two.
    MOLV_WAIT_UNTIL(groupNamed(QStringLiteral("Kitchen")).has_value());
    MOLV_WAIT_EQ(dialog->state()->groups().size(), 2u);
    EXPECT_EQ(dialog->state()->groups().back()->name, QStringLiteral("Kitchen"));
}

TEST_P(GroupItemStore, TheGroupDialogSaysWhenTheStoreFails) {
    QPointer<AddGroup> dialog = showAddGroupDialog(&navigator, {});
    ASSERT_TRUE(dialog);
    MOLV_WAIT_EQ(dialog->state()->groups().size(), 1u);
    dialog->state()->table()->toggle(0);
    // With the table gone, the next deletion and the next read both fail, which gives one test for
    // each kind of store error.
    test::await(store.client().executeRaw(QStringLiteral("DROP TABLE `tb_group`")));
    test::await(dialog->state()->delGroup());
    // The default group is stored under a key, and the notice shows its translated name.
    EXPECT_EQ(toasts, QStringList{molv::tr(QStringLiteral("defaultGroupName")) + QStringLiteral(": ") +
                                  molv::tr(QStringLiteral("storeWriteFailed"))});
    EXPECT_EQ(dialog->state()->selection().size(), 1) << "the ticks stay";

    toasts.clear();
    // A new dialog has to read the groups when it opens, so it meets the missing table on the read
    // side.
    QPointer<AddGroup> again = showAddGroupDialog(&navigator, {});
    MOLV_WAIT_EQ(toasts, QStringList{molv::tr(QStringLiteral("storeReadFailed"))});
}

// Another console's save of a new group on its own client, started at the worst point of this
// console's save: after its name look-up. Waits until that save ended or until it has waited a
// while at the store's lock (where a sound save keeps it), then lets this save go on.
QCoro::Task<void> otherConsoleSaves(std::shared_ptr<AppPrismaClient> other, QString name,
                                    std::shared_ptr<std::optional<group_item::Outcome>> outcome,
                                    std::shared_ptr<std::optional<QCoro::Task<void>>> running) {
    *running = [](std::shared_ptr<AppPrismaClient> client, QString groupName,
                  std::shared_ptr<std::optional<group_item::Outcome>> out) -> QCoro::Task<void> {
        *out = co_await group_item::store(client, group_item::Form{groupName, 0, QString(), QString()}, std::nullopt);
    }(other, name, outcome);
    // Waits at most 50 times 10 ms, half a second. The limit is needed because the other save may
    // be held by a lock that this save releases only after the function returns; without it the
    // two would wait for each other.
    for (int i = 0; i < 50 && !outcome->has_value(); ++i) co_await QCoro::sleepFor(std::chrono::milliseconds(10));
}

TEST_P(GroupItemStore, TwoConsolesAddingAtOnceStoreEachNameOnceAndEveryIdInTheList) {
    const std::shared_ptr<AppPrismaClient> other = store.secondClient();
    const User admin = *CurrentUser::row();
    // With the same name on both sides, this console wins and the other must see the name as
    // taken. With different names both are stored, and neither may overwrite the id the other
    // added to the list.
    const struct {
        QString here, there;
        group_item::Outcome thereOutcome;
    } cases[] = {
        {QStringLiteral("Kitchen"), QStringLiteral("Kitchen"), group_item::Outcome::repeatedName},
        {QStringLiteral("Hall"), QStringLiteral("Line 2"), group_item::Outcome::stored},
    };
    for (const auto& c : cases) {
        // Shared pointers, because the hook, the other save and the test all use these two values,
        // and the other save can outlast the hook's call.
        auto outcome = std::make_shared<std::optional<group_item::Outcome>>();
        auto running = std::make_shared<std::optional<QCoro::Task<void>>>();
        group_item::setBeforeCreateForTests(
            [other, name = c.there, outcome, running] { return otherConsoleSaves(other, name, outcome, running); });
        GroupItemState& e = editor();
        e.setName(c.here);
        submit();
        // Shows that the hook ran; otherwise the two saves never overlapped and the later checks
        // would prove nothing.
        ASSERT_TRUE(running->has_value()) << c.here.toStdString();
        // The other save may only now get past the lock, so its outcome is read after it has
        // ended.
        test::await(std::move(**running));
        EXPECT_TRUE(e.isClosed()) << c.here.toStdString();
        EXPECT_EQ(*outcome, c.thereOutcome) << c.there.toStdString();
    }
    // The hook is not tied to one editor and would also run in later saves, so it is removed.
    group_item::setBeforeCreateForTests({});
    QStringList names;
    QList<std::int64_t> ids;
    for (const TbGroup& g : groups()) {
        names << g.name;
        ids << g.id;
    }
    EXPECT_EQ(names.count(QStringLiteral("Kitchen")), 1) << names.join(u',').toStdString();
    EXPECT_EQ(names.size(), 4) << names.join(u',').toStdString();
    EXPECT_EQ(userNamed(admin.userName)->groupIds, add_user::joinGroupIds(ids))
        << "every new group is in the user's list once, in the order stored";
    test::await(other->disconnect());
}

// The list text as long as `length`: the default group, then one-digit ids.
QString groupIdsOfLength(int length) {
    // Each round adds two characters, so an odd length is met exactly: 5 gives "1,9,9".
    QString text = QStringLiteral("1");
    while (text.size() + 2 <= length - (length - text.size()) % 2) text += QStringLiteral(",9");
    // An even length is one character short after the loop, so the last id gets a second digit: 4
    // gives "1,99".
    if (text.size() < length) text += QStringLiteral("9");
    return text;
}

TEST_P(GroupItemStore, AGroupTheUsersListCannotHoldIsNotStoredAndTheNoticeSaysTheListIsFull) {
    const User admin = *CurrentUser::row();
    // One below the limit, the two extra characters end one past it and the save is refused. Two
    // below, the list ends exactly at the limit, which is still allowed.
    const struct {
        int listLength; // the new id has one digit: the list grows by two
        bool stored;
    } cases[] = {{user_group_list::kMaxTextLength - 1, false}, {user_group_list::kMaxTextLength - 2, true}};
    for (const auto& c : cases) {
        const QString before = groupIdsOfLength(c.listLength);
        ASSERT_EQ(before.size(), c.listLength);
        setGroupIds(admin.id, before);
        // Memory and store start with the same list, so the final comparison shows what the save
        // did to both.
        CurrentUser::set(userNamed(admin.userName).value());
        const std::size_t groupsBefore = groups().size();
        callbacks.clear();
        GroupItemState& e = editor();
        e.setName(QStringLiteral("Hall"));
        submit();
        EXPECT_EQ(e.isClosed(), c.stored) << c.listLength;
        EXPECT_EQ(log->notices, c.stored
                                    ? QStringList{}
                                    : QStringList{QStringLiteral("Hall: ") + molv::tr(QStringLiteral("groupListFull"))})
            << c.listLength;
        EXPECT_EQ(callbacks.size(), c.stored ? 1 : 0) << c.listLength;
        const std::optional<TbGroup> hall = groupNamed(QStringLiteral("Hall"));
        EXPECT_EQ(hall.has_value(), c.stored) << "the group and its place in the list are one step";
        EXPECT_EQ(groups().size(), groupsBefore + (c.stored ? 1 : 0));
        const QString after = userNamed(admin.userName)->groupIds;
        // When refused, the list must be unchanged to the last character, neither cut short nor
        // partly extended.
        EXPECT_EQ(after, c.stored ? before + u',' + QString::number(hall->id) : before);
        EXPECT_EQ(CurrentUser::row()->groupIds, after);
    }
}

// Every TEST_P above runs once on SQLite and once on MariaDB, which is reached through the mysql
// provider; mariaDb() picks the expectations where the two differ.
INSTANTIATE_TEST_SUITE_P(Store, GroupItemStore, testing::Values(PrismaProvider::sqlite, PrismaProvider::mysql),
                         test::storeName);

} // namespace
} // namespace molv
