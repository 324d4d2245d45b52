// The group dialog: its table rules, the tool bar actions against SQLite and the test MariaDB, the
// opening from the device list, and its screenshots.
#include "app/system_setting/device_list/add_group.h"

#include "app/system_setting/device_list/group_item.h"
#include "app/widgets/controls/input_widget.h"
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/dialog/widget_dialog.h"
#include "platform/core/translator.h"
#include "tests/app/system_setting/device_list/group_store_fixture.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace molv {
namespace {

using add_group::GroupAbleDataTableState;
using add_group::GroupRef;
using add_group::Row;

// Every call makes a new object, so two calls with the same arguments give equal content but
// different pointers. The selection tests depend on that difference.
GroupRef group(std::int64_t id, const QString& name, std::int64_t type) {
    return std::make_shared<const TbGroup>(TbGroup{id, name, type, std::nullopt, std::nullopt});
}

TEST(GroupDialogTable, RowsAreTickedByTheirObjectAndNamesAreTranslationKeys) {
    test::useBuiltTranslations();
    add_group::Selection selection;
    // The table works on a selection owned outside it, which the test can therefore read directly.
    // The selection is declared first so that it outlives the table.
    GroupAbleDataTableState table(&selection);
    // Two rows of equal content: only the very object ticked shows the tick.
    const GroupRef first = group(1, QStringLiteral("defaultGroupName"), 0);
    const GroupRef twin = group(1, QStringLiteral("defaultGroupName"), 0);
    // The types cover both outcomes of the category column: 0 and 2 have names, while 9 has none
    // and is shown as the bare number.
    table.setRows({first, twin, group(3, QStringLiteral("Hall"), 2), group(4, QStringLiteral("Odd"), 9)});
    EXPECT_EQ(table.columnCount(), 3) << "the check box and the two columns";
    EXPECT_EQ(table.headerData(GroupAbleDataTableState::checkColumn, Qt::Horizontal, Qt::DisplayRole), QVariant())
        << "no select-all";
    EXPECT_EQ(table.headerData(GroupAbleDataTableState::nameColumn, Qt::Horizontal, Qt::DisplayRole).toString(),
              molv::tr("name"));
    EXPECT_EQ(table.headerData(GroupAbleDataTableState::categoryColumn, Qt::Horizontal, Qt::DisplayRole).toString(),
              molv::tr("category"));

    // Counts real changes only. The two toggles of row 0 and the accepted setData on row 2 make 3;
    // the refused setData on the name column adds nothing.
    int changes = 0;
    QObject::connect(&table, &GroupAbleDataTableState::selectionChanged, [&] { ++changes; });
    table.toggle(0);
    EXPECT_EQ(table.getRow(0), (Row{molv::tr("defaultGroupName"), QStringLiteral("USB"), true}));
    EXPECT_EQ(table.getRow(1), (Row{molv::tr("defaultGroupName"), QStringLiteral("USB"), false}));
    EXPECT_EQ(table.getRow(2), (Row{QStringLiteral("Hall"), molv::tr("Ethernet"), false}));
    EXPECT_EQ(table.getRow(3).category, QStringLiteral("9"));
    EXPECT_TRUE(table.setData(table.index(2, GroupAbleDataTableState::checkColumn), Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(table.setData(table.index(2, GroupAbleDataTableState::nameColumn), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(selection.size(), 2);
    // A second toggle takes the tick away again, leaving only the Hall object that setData added.
    table.toggle(0);
    EXPECT_EQ(selection, add_group::Selection{table.rows()[2]});
    EXPECT_EQ(changes, 3);

    // A reload gives new objects of the same rows: the old tick is not carried over.
    table.setRows({group(3, QStringLiteral("Hall"), 2)});
    EXPECT_FALSE(table.getRow(0).ticked);
    EXPECT_EQ(table.data(table.index(0, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
}

// Runs the dialog's state without its widgets: the editor is replaced by a recorder, so a test
// sees what would have been opened and decides itself when the editor reports back.
class AddGroupStore : public test::GroupStore {
protected:
    // The state works on the store that the base class tears down, so it has to go first.
    void TearDown() override {
        dialog.reset();
        test::GroupStore::TearDown();
    }
    // Builds a fresh state and returns once its groups are loaded. The reference is valid only
    // until dialog is reset or open is called again.
    AddGroupState& open() {
        dialog = std::make_unique<AddGroupState>();
        // The opener is set before any tool bar action can run. It keeps the group handed to the
        // editor, which is empty for an add, and the callback of the latest opening.
        dialog->setEditorOpener([this](std::optional<TbGroup> g, GroupItemState::Callback cb) {
            opened.push_back(g);
            editorCallback = std::move(cb);
        });
        test::await(dialog->getGroupList());
        return *dialog;
    }
    QStringList shownNames() const {
        QStringList names;
        for (const GroupRef& g : dialog->groups()) names << g->name;
        return names;
    }
    // Toggles rather than sets, so a second call with the same name removes the tick. It relies on
    // table row i showing groups()[i].
    void tick(const QString& name) {
        for (int i = 0; i < dialog->table()->rowCount(); ++i)
            if (dialog->groups()[static_cast<std::size_t>(i)]->name == name) dialog->table()->toggle(i);
    }
    void addDevice(std::int64_t groupId) {
        TbDeviceCreateInput d;
        d.groupId = groupId;
        d.name = QStringLiteral("p1");
        d.model = QStringLiteral("ML-420T");
        test::await(store.client().tbDevice().create(d));
    }

    std::unique_ptr<AddGroupState> dialog;
    std::vector<std::optional<TbGroup>> opened;
    GroupItemState::Callback editorCallback;
};

TEST_P(AddGroupStore, ListsEveryGroupAndEditsOnlyWithExactlyOneTicked) {
    const TbGroup kitchen = store.addGroup(QStringLiteral("Kitchen"), 1);
    store.addGroup(QStringLiteral("Hall"), 3);
    ASSERT_EQ(CurrentUser::row()->groupIds, QStringLiteral("1")) << "groups the user does not see are listed too";
    AddGroupState& d = open();
    EXPECT_EQ(shownNames(),
              (QStringList{QStringLiteral("defaultGroupName"), QStringLiteral("Kitchen"), QStringLiteral("Hall")}));

    d.onTap(AddGroupState::kEditId);
    tick(QStringLiteral("Kitchen"));
    tick(QStringLiteral("Hall"));
    d.onTap(AddGroupState::kEditId);
    EXPECT_TRUE(opened.empty()) << "none, then two ticked";
    // Hall is toggled off here, which leaves Kitchen as the single ticked row and lets the edit
    // through.
    tick(QStringLiteral("Hall"));
    d.onTap(AddGroupState::kEditId);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], kitchen);
    d.onTap(AddGroupState::kAddId);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_FALSE(opened[1]);

    // The editor's report empties the selection and reloads.
    store.addGroup(QStringLiteral("Line 2"), 2);
    editorCallback(QString());
    EXPECT_TRUE(d.selection().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.groups().size() == 4; }, 20000));
}

TEST_P(AddGroupStore, DeleteKeepsThePrintersGroupIdAndWithNothingTickedOnlyReloads) {
    const TbGroup kitchen = store.addGroup(QStringLiteral("Kitchen"), 1);
    addDevice(kitchen.id);
    // The user's list names the group to be deleted, for example "1,2" if Kitchen got id 2, so the
    // end of the test can show that the delete leaves this text alone.
    setGroupIds(CurrentUser::row()->id, QStringLiteral("1,") + QString::number(kitchen.id));
    AddGroupState& d = open();
    // Hall is stored after the dialog has loaded, so it can only appear in the table if delGroup
    // with an empty selection reads the groups again.
    store.addGroup(QStringLiteral("Hall"), 3);
    test::await(d.delGroup());
    EXPECT_EQ(shownNames(),
              (QStringList{QStringLiteral("defaultGroupName"), QStringLiteral("Kitchen"), QStringLiteral("Hall")}));
    EXPECT_EQ(groups().size(), 3u);

    tick(QStringLiteral("Kitchen"));
    tick(QStringLiteral("Hall"));
    // The task runs up to its first suspension before the call returns, so the deleting flag is
    // already up. The second call meets that flag and finishes at once, without waiting for the
    // first.
    QCoro::Task<void> first = d.delGroup();
    EXPECT_TRUE(d.isDeleting());
    QCoro::Task<void> second = d.delGroup();
    EXPECT_TRUE(second.isReady()) << "a delete that runs refuses another";
    test::await(std::move(first));
    test::await(std::move(second));
    EXPECT_FALSE(d.isDeleting());
    EXPECT_TRUE(d.selection().isEmpty());
    EXPECT_EQ(shownNames(), QStringList{QStringLiteral("defaultGroupName")});
    // The printer row survives with a group id that no stored group has any more. Code that reads
    // devices has to cope with such ids.
    ASSERT_EQ(store.devices().size(), 1u);
    EXPECT_EQ(store.devices()[0].groupId, kitchen.id) << "printer rows keep the deleted group's id";
    EXPECT_EQ(userNamed(QStringLiteral("admin"))->groupIds, QStringLiteral("1,") + QString::number(kitchen.id));
}

TEST_P(AddGroupStore, AFailedDeleteKeepsTheSelectionAndTheTable) {
    store.addGroup(QStringLiteral("Kitchen"), 1);
    AddGroupState& d = open();
    tick(QStringLiteral("Kitchen"));
    // Both are copies taken before the attempt. The rows compare by pointer, and a reload makes
    // new objects, so equality afterwards proves that the failed delete did not reload the table.
    const add_group::Selection before = d.selection();
    const std::vector<GroupRef> rows = d.groups();
    // The store refuses the delete: a trigger on MariaDB, a read-only connection on SQLite.
    test::await(store.client().executeRaw(
        mariaDb() ? QStringLiteral(
                        "CREATE TRIGGER keep_groups BEFORE DELETE ON tb_group FOR EACH ROW SIGNAL SQLSTATE '45000' "
                        "SET MESSAGE_TEXT = 'kept'")
                  : QStringLiteral("PRAGMA query_only = ON")));
    // The refusal does not come out of the awaited task: it ends normally, lowers the deleting
    // flag and leaves its trace in the debug log.
    test::await(d.delGroup());
    EXPECT_EQ(d.selection(), before);
    EXPECT_EQ(d.groups(), rows);
    EXPECT_FALSE(d.isDeleting());
    EXPECT_TRUE(debugLog().contains(QStringLiteral("AddGroup: the delete of groups stopped")))
        << debugLog().toStdString();
    EXPECT_EQ(groups().size(), 2u);
    // query_only belongs to the connection and stays on until it is switched off, so writing is
    // allowed again before the fixture goes on using the store.
    if (!mariaDb()) test::await(store.client().executeRaw(QStringLiteral("PRAGMA query_only = OFF")));
}

// Covers the lifetime rule of the state: its coroutines and the editor's callback may outlive it,
// and must then finish without touching it.
TEST_P(AddGroupStore, AStateGoneMidJobTakesNothingAndWhatTheStoreBeganStays) {
    store.addGroup(QStringLiteral("Kitchen"), 1);
    AddGroupState& d = open();
    tick(QStringLiteral("Kitchen"));
    // Opening the editor for an add fills editorCallback with a callback made by this state, to be
    // called after the state is gone.
    d.onTap(AddGroupState::kAddId);
    // Both jobs are started and left suspended, then the state is destroyed under them. Awaiting
    // them afterwards shows that each still completes. From the reset on, d must not be used.
    QCoro::Task<void> deleting = d.delGroup();
    QCoro::Task<void> loading = d.getGroupList();
    dialog.reset();
    test::await(std::move(deleting));
    test::await(std::move(loading));
    // An editor that saves after the group dialog went reports to nobody.
    editorCallback(QString());
    QCoreApplication::processEvents();
    // One group is left, the default one: Kitchen's delete went through although nobody was there
    // to take the result.
    EXPECT_EQ(groups().size(), 1u) << "the delete the store began is not undone";
}

TEST_P(AddGroupStore, TheDeviceListOpensItAndOnlyTheCloseIconRefreshes) {
    int refreshes = 0;
    // The QPointer turns null when the dialog is destroyed, so it can be held across the closing
    // and then reused for the second opening.
    QPointer<AddGroup> shown = showAddGroupDialog(&navigator, [&] { ++refreshes; });
    ASSERT_TRUE(shown);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->state()->groups().size() == 1; }, 20000));
    // The point (3, 3) of the dialog's parent lies outside the dialog itself. A click there
    // dismisses the dialog, and the refresh callback must not run.
    QTest::mouseClick(navigator.topDialog()->parentWidget(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(navigator.dialogCount(), 0);
    EXPECT_EQ(refreshes, 0);

    shown = showAddGroupDialog(&navigator, [&] { ++refreshes; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->state()->groups().size() == 1; }, 20000));
    // Add a group through the tool bar and the editor.
    QTest::mouseClick(shown->toolBar()->entryWidget(AddGroupState::kAddId), Qt::LeftButton);
    // The editor lies on top of the group dialog, which stays open below it.
    ASSERT_EQ(navigator.dialogCount(), 2);
    auto* editor = qobject_cast<GroupItem*>(navigator.topDialog());
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor->nameInput()->field(), QStringLiteral("Kitchen"));
    // The third box stands for type 2, which the table later shows as Ethernet.
    editor->kindBoxes()[2]->click();
    editor->confirmButton()->click();
    // The second group can only arrive through the editor's report and the reload it starts. By
    // then the editor has closed itself, leaving one dialog.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->state()->groups().size() == 2; }, 20000));
    EXPECT_EQ(navigator.dialogCount(), 1);
    EXPECT_EQ(shown->state()->table()->getRow(1), (Row{QStringLiteral("Kitchen"), molv::tr("Ethernet"), false}));
    shown->frame()->closeIcon()->click();
    EXPECT_EQ(navigator.dialogCount(), 0);
    // The counter is shared by both openings, so 1 means that neither the click outside nor the
    // saved editor caused a refresh.
    EXPECT_EQ(refreshes, 1);
}

INSTANTIATE_TEST_SUITE_P(Store, AddGroupStore, testing::Values(PrismaProvider::sqlite, PrismaProvider::mysql),
                         test::storeName);

// A suite of its own because parameters are bound per suite. The image names hold only the locale,
// so a run on a second store would overwrite the same files.
class GroupDialogScreens : public test::GroupStore {};

TEST_P(GroupDialogScreens, Screenshots) {
    const QString out = QStringLiteral(MOLV_SCREENSHOT_DIR);
    QDir().mkpath(out);
    store.addGroup(QStringLiteral("Kitchen"), 1);
    store.addGroup(QStringLiteral("Line 2"), 2);
    store.addGroup(QStringLiteral("Hall"), 3);
    navigator.push(new QLabel(QStringLiteral("  device list")), false);
    navigator.show();
    for (const QString& locale : {QStringLiteral("en_US"), QStringLiteral("zh_CN"), QStringLiteral("ru_RU")}) {
        // The locale is switched before the dialog is built, so every text in it is created in
        // that language.
        ASSERT_TRUE(Translator::instance().setLocale(locale));
        QPointer<AddGroup> shown = showAddGroupDialog(&navigator, {});
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown->state()->groups().size() == 4; }, 20000));
        // Row 1 is the first group added, after the default one. Exactly one tick is needed, or
        // the edit action below would open no editor.
        shown->state()->table()->toggle(1);
        QCoreApplication::processEvents();
        EXPECT_TRUE(navigator.grab().save(out + QStringLiteral("/group_dialog_%1.png").arg(locale)));
        shown->state()->onTap(AddGroupState::kEditId);
        QCoreApplication::processEvents();
        EXPECT_TRUE(navigator.grab().save(out + QStringLiteral("/group_editor_%1.png").arg(locale)));
        // The first pop removes the editor and the second the group dialog, so the next locale
        // starts again from the bare page.
        navigator.pop();
        navigator.pop();
        QCoreApplication::processEvents();
    }
    // The translator is shared by the whole process, so the language is put back for the tests
    // that follow.
    Translator::instance().setLocale(QStringLiteral("en_US"));
}

INSTANTIATE_TEST_SUITE_P(Store, GroupDialogScreens, testing::Values(PrismaProvider::sqlite), test::storeName);

} // namespace
} // namespace molv
