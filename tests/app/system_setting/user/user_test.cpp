// The users page: its table rules, the tool bar actions and their rights against SQLite and the test
// MariaDB, the page with the user dialog, and its screenshots.
#include "app/system_setting/user/user.h"

#include "app/authentication/password_hash.h"
#include "app/widgets/add_user/add_user.h"
#include "app/widgets/add_user/add_user_state.h"
#include "app/widgets/controls/icon_model.h"
#include "app/widgets/controls/input_widget.h"
#include "app/widgets/controls/ins_button.h"
#include "platform/core/translator.h"
#include "tests/app/system_setting/device_list/group_store_fixture.h"
#include "tests/app/widgets/store_refusal.h"
#include "tests/support/report_log.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace molv {
namespace {

using user_page::GroupAbleDataTableState;
using user_page::UserRef;
using user_page::UserState;

// Each call makes a new object, so two rows with equal fields still differ as pointers. The tick
// tests depend on that, because they tell a ticked row from its equal twin.
UserRef row(std::int64_t id, const QString& name, std::int64_t type) {
    // The initializer is positional, so a change to the order of the fields in User has to be
    // followed here. The account type is the fifth value.
    return std::make_shared<const User>(User{id, name, QStringLiteral("hash"), {}, type, 0, 0, {}});
}

// Types 0, 1 and 2 have their own expectations; 7 and -1 stand for values outside that range,
// which have to read as a plain user. The second half drives the table model without a store.
TEST(UsersTable, AccountTypesAndTicksByTheRowObject) {
    test::useBuiltTranslations();
    const struct {
        std::int64_t type;
        const char* key;
    } types[] = {{0, "superAdmin"}, {1, "admin"}, {2, "user"}, {7, "user"}, {-1, "user"}};
    for (const auto& t : types) EXPECT_EQ(user_page::accountTypeKey(t.type), QString::fromLatin1(t.key)) << t.type;

    // The selection lives outside the table, which gets only its address. Declared first, it
    // outlives the table.
    user_page::Selection selection;
    GroupAbleDataTableState table(&selection);
    EXPECT_EQ(table.columnCount(), 3) << "the check box and the two columns";
    // An invalid QVariant is expected here, not an empty string: the check column has no heading
    // at all.
    EXPECT_EQ(table.headerData(GroupAbleDataTableState::checkColumn, Qt::Horizontal, Qt::DisplayRole), QVariant());
    EXPECT_EQ(table.headerData(GroupAbleDataTableState::userColumn, Qt::Horizontal, Qt::DisplayRole).toString(),
              molv::tr("user"));
    EXPECT_EQ(table.headerData(GroupAbleDataTableState::accountTypeColumn, Qt::Horizontal, Qt::DisplayRole).toString(),
              molv::tr("accountType"));

    // A stored name is shown as its characters, markup included.
    const UserRef first = row(1, QStringLiteral("<b>admin</b>"), 0);
    // Same id, name and type as the first row, but another object. It would show as ticked too if
    // the table compared ids or fields.
    const UserRef twin = row(1, QStringLiteral("<b>admin</b>"), 0);
    table.setRows({first, twin, row(3, QStringLiteral("cy"), 2)});
    EXPECT_EQ(table.data(table.index(0, GroupAbleDataTableState::userColumn), Qt::DisplayRole).toString(),
              QStringLiteral("<b>admin</b>"));
    EXPECT_EQ(table.data(table.index(0, GroupAbleDataTableState::accountTypeColumn), Qt::DisplayRole).toString(),
              molv::tr("superAdmin"));
    EXPECT_EQ(table.data(table.index(2, GroupAbleDataTableState::accountTypeColumn), Qt::DisplayRole).toString(),
              molv::tr("user"));

    // The count ends at 3: tick row 0, tick row 2 through setData, untick row 0. The setData on
    // the name column returns false and must not emit the signal.
    int changes = 0;
    QObject::connect(&table, &GroupAbleDataTableState::selectionChanged, [&] { ++changes; });
    table.toggle(0);
    EXPECT_TRUE(table.isTicked(0));
    EXPECT_FALSE(table.isTicked(1)) << "only the very object ticked";
    EXPECT_TRUE(table.setData(table.index(2, GroupAbleDataTableState::checkColumn), Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(table.setData(table.index(2, GroupAbleDataTableState::userColumn), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(selection, (user_page::Selection{first, table.rows()[2]}));
    table.toggle(0);
    EXPECT_EQ(selection, user_page::Selection{table.rows()[2]});
    EXPECT_EQ(changes, 3);

    // The selection still held the old "cy" object before this call. The new row has the same
    // fields but another address, so it has to come up unticked.
    table.setRows({row(3, QStringLiteral("cy"), 2)});
    EXPECT_EQ(table.data(table.index(0, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked))
        << "a reload's new objects carry no old tick";
}

// Runs a UserState without its page against the store of the base fixture. A recording function
// takes the place of the user dialog, so a test sees what would have been opened and decides
// itself when the dialog reports back.
class UsersStore : public test::GroupStore {
protected:
    // The log was built on the reports of the state, so it goes first; the state goes before the
    // base fixture takes down what lies under it.
    void TearDown() override {
        log.reset();
        state.reset();
        test::GroupStore::TearDown();
    }
    // Builds a new state on each call and returns once its first load has ended. The reference is
    // good until the next open() or TearDown, as both destroy the state behind it.
    UserState& open() {
        state = std::make_unique<UserState>();
        // Attached before the first load, so that a failure of that load is recorded as well.
        log = std::make_unique<test::ReportLog>(state->reports());
        // Nothing is shown: the user passed is recorded, with an empty optional for "add", and the
        // callback is kept. Until a test calls dialogCallback, the state is left as if the dialog
        // were still open.
        state->setDialogOpener([this](std::optional<User> user, UserState::Callback cb) {
            opened.push_back(user);
            dialogCallback = std::move(cb);
        });
        test::await(state->getUserList());
        return *state;
    }
    // Writes straight to the store, past the state. The new row shows only after the next load,
    // which tests use to prove that a reload took place.
    User add(const QString& name, std::int64_t type) {
        const QString hash = password_hash::hashWithSalt(QStringLiteral("secret-1"), "0123456789abcdef", 1000);
        return *test::await(
            store.client().user().create(UserCreateInput{name, hash, QString(), type, 0, 0, QString()}));
    }
    // The names the state shows, as opposed to storedNames(), which reads the store again. After a
    // refused or failed delete the two answer different questions.
    QStringList shownNames() const {
        QStringList names;
        for (const UserRef& u : state->users()) names << u->userName;
        return names;
    }
    QStringList storedNames() {
        QStringList names;
        for (const User& u : store.users()) names << u.userName;
        return names;
    }
    // Toggles rather than sets, so a second call with the same name takes the tick away. An
    // unknown name changes nothing. Row i of the table is taken to be entry i of users().
    void tick(const QString& name) {
        for (int i = 0; i < state->table()->rowCount(); ++i)
            if (state->users()[static_cast<std::size_t>(i)]->userName == name) state->table()->toggle(i);
    }
    // Unticks every ticked row before ticking the names, because tick() toggles: with "bo" and
    // "cy" ticked, tickOnly({"cy"}) clears both and then ticks "cy" again. An empty list leaves
    // nothing ticked. A name listed twice would end up unticked.
    void tickOnly(const QStringList& names) {
        for (int i = 0; i < state->table()->rowCount(); ++i)
            if (state->table()->isTicked(i)) state->table()->toggle(i);
        for (const QString& name : names) tick(name);
    }
    // Hands over the notices and empties the list, so each check sees only what came since the
    // last one. The recorded kinds are not touched.
    QStringList takeToasts() { return std::exchange(log->notices, {}); }

    std::unique_ptr<UserState> state;
    std::unique_ptr<test::ReportLog> log;
    std::vector<std::optional<User>> opened;
    UserState::Callback dialogCallback;
};

// The "admin" row comes from the base fixture, which is why three added users make four rows.
TEST_P(UsersStore, ListsEveryUserAndEditsOnlyWithExactlyOneTicked) {
    add(QStringLiteral("bo"), 1);
    const User cy = add(QStringLiteral("cy"), 2);
    add(QStringLiteral("dd"), 5);
    UserState& s = open();
    EXPECT_EQ(shownNames(), (QStringList{"admin", "bo", "cy", "dd"})) << "the store's order";
    EXPECT_EQ(s.toolBar().size(), 3);
    QList<int> ids;
    for (const IconText& entry : s.toolBar()) ids << entry.id;
    EXPECT_EQ(ids, (QList<int>{1, 4, 3})) << "none is the selection-dependent id 2";

    // Editing with no row ticked, and then with two, does nothing at all: no dialog and no toast.
    s.onTap(UserState::kEditId);
    tickOnly({"bo", "cy"});
    s.onTap(UserState::kEditId);
    EXPECT_TRUE(opened.empty()) << "none, then two ticked";
    EXPECT_TRUE(takeToasts().isEmpty());
    tickOnly({"cy"});
    s.onTap(UserState::kEditId);
    // Has to stop the test on failure, since the next line reads opened[0].
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], cy);

    // The dialog's report empties the selection and reloads.
    add(QStringLiteral("ed"), 2);
    // Plays the dialog closing. The selection is empty as soon as the callback returns, while the
    // reload runs on and has to be waited for. The fifth row, "ed", was stored after the first
    // load, so it can come only from that reload.
    dialogCallback(QString());
    EXPECT_TRUE(s.selection().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.users().size() == 5; }, 20000));
    for (int i = 0; i < s.table()->rowCount(); ++i) EXPECT_FALSE(s.table()->isTicked(i));
}

// Walks through every pairing of four logins and four targets. The super administrator may edit
// all, an administrator all but the super administrator, a plain user only the own row, and a name
// without a row nobody. Editing "admin" gives its own toast even where the login has no rights at
// all: "cy" gets toastErrorEditAdmin there, but noPermission for "bo".
TEST_P(UsersStore, WhoMayAddAndEditWhom) {
    const User admin = userNamed(QStringLiteral("admin")).value();
    const User bo = add(QStringLiteral("bo"), 1);
    const User cy = add(QStringLiteral("cy"), 2);
    const User dd = add(QStringLiteral("dd"), 2);
    const struct {
        const char* who; // the logged-in user; "" a name without its row
        const char* add; // the toast of "add", "" when the dialog opens
        const char* edits[4]; // editing admin, bo, cy, dd
    } cases[] = {
        {"admin", "", {"", "", "", ""}},
        {"bo", "", {"toastErrorEditAdmin", "", "", ""}},
        {"cy", "noPermission", {"toastErrorEditAdmin", "noPermission", "", "noPermission"}},
        {"", "noPermission", {"toastErrorEditAdmin", "noPermission", "noPermission", "noPermission"}},
    };
    // Must keep the order of the edits column above, as both are read with the same index t.
    const User targets[] = {admin, bo, cy, dd};
    UserState& s = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        const QString who = QString::fromLatin1(c.who);
        if (who.isEmpty())
            CurrentUser::set(QStringLiteral("ghost"));
        else
            CurrentUser::set(userNamed(who).value());
        // The recorder only appends, so it is emptied before each tap; otherwise a dialog from an
        // earlier case would count for this one.
        opened.clear();
        s.onTap(UserState::kAddId);
        const QString addToast = QString::fromLatin1(c.add);
        EXPECT_EQ(takeToasts(), addToast.isEmpty() ? QStringList{} : QStringList{molv::tr(addToast)});
        ASSERT_EQ(opened.size(), addToast.isEmpty() ? 1u : 0u);
        if (!opened.empty()) {
            EXPECT_FALSE(opened[0]) << "add opens the dialog without a user";
        }
        for (int t = 0; t < 4; ++t) {
            SCOPED_TRACE(targets[t].userName.toStdString());
            opened.clear();
            // Exactly one tick is needed for the rights to be looked at. Ticks left from the
            // target before would make two, and the tap would then do nothing, without a toast.
            tickOnly({targets[t].userName});
            s.onTap(UserState::kEditId);
            const QString expected = QString::fromLatin1(c.edits[t]);
            EXPECT_EQ(takeToasts(), expected.isEmpty() ? QStringList{} : QStringList{molv::tr(expected)});
            // Comparing the whole vector also checks that the dialog opens once at most, and with
            // the full record of the target.
            EXPECT_EQ(opened, expected.isEmpty() ? std::vector<std::optional<User>>{targets[t]}
                                                 : std::vector<std::optional<User>>{});
        }
    }
}

// One forbidden row refuses the whole batch: "admin" with cy, admin and dd ticked deletes neither
// cy nor dd. That case also shows that the super administrator's own row gives
// toastErrorDeleteAdmin, not the userError of the own-row rule.
TEST_P(UsersStore, DeleteRefusesTheSuperAdministratorTheOwnRowAndPlainUsers) {
    add(QStringLiteral("bo"), 1);
    add(QStringLiteral("cy"), 2);
    add(QStringLiteral("dd"), 2);
    UserState& s = open();
    const QStringList all{"admin", "bo", "cy", "dd"};
    const struct {
        const char* who;
        QStringList ticked;
        const char* toast;
    } refusals[] = {
        {"admin", {"cy", "admin", "dd"}, "toastErrorDeleteAdmin"},
        {"bo", {"admin"}, "toastErrorDeleteAdmin"},
        {"bo", {"cy", "bo"}, "userError"},
        {"cy", {"dd"}, "noPermission"},
        {"cy", {"bo"}, "noPermission"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(std::string(r.who) + " " + r.ticked.join(u',').toStdString());
        CurrentUser::set(userNamed(QString::fromLatin1(r.who)).value());
        tickOnly(r.ticked);
        // A copy, so that the comparison after the delete is not made against the live selection.
        const user_page::Selection before = s.selection();
        test::await(s.delUser());
        EXPECT_EQ(takeToasts(), QStringList{molv::tr(QString::fromLatin1(r.toast))});
        EXPECT_EQ(s.selection(), before) << "the selection stays";
        EXPECT_EQ(storedNames(), all) << "nobody is deleted";
    }

    CurrentUser::set(userNamed(QStringLiteral("bo")).value());
    tickOnly({});
    // Stored behind the state's back: its appearance in the table proves that a delete with
    // nothing ticked still reloads.
    add(QStringLiteral("ed"), 2);
    test::await(s.delUser());
    EXPECT_TRUE(takeToasts().isEmpty());
    EXPECT_EQ(shownNames(), (QStringList{"admin", "bo", "cy", "dd", "ed"})) << "nothing ticked: only the reload";

    tickOnly({"cy", "ed"});
    // A QCoro task starts running when it is called, up to its first suspension. The running flag
    // is therefore set before anything is awaited, and the second call finds it and finishes at
    // once.
    QCoro::Task<void> first = s.delUser();
    EXPECT_TRUE(s.isDeleting());
    QCoro::Task<void> second = s.delUser();
    EXPECT_TRUE(second.isReady()) << "a delete that runs refuses another";
    // Both tasks are awaited before the results are checked; the second had nothing left to do.
    test::await(std::move(first));
    test::await(std::move(second));
    EXPECT_TRUE(takeToasts().isEmpty());
    EXPECT_FALSE(s.isDeleting());
    EXPECT_TRUE(s.selection().isEmpty());
    EXPECT_EQ(shownNames(), (QStringList{"admin", "bo", "dd"}));
    EXPECT_EQ(storedNames(), (QStringList{"admin", "bo", "dd"}));
}

TEST_P(UsersStore, AFailedDeleteKeepsTheSelectionAndTheTable) {
    add(QStringLiteral("cy"), 2);
    UserState& s = open();
    tick(QStringLiteral("cy"));
    const user_page::Selection before = s.selection();
    // Comparing these vectors compares pointers. Equality later means the very same row objects
    // are still shown, so no reload has replaced them.
    const std::vector<UserRef> rows = s.users();
    // The store refuses the delete: a trigger on MariaDB, a read-only connection on SQLite.
    test::await(store.client().executeRaw(
        mariaDb()
            ? QStringLiteral("CREATE TRIGGER keep_users BEFORE DELETE ON `User` FOR EACH ROW SIGNAL SQLSTATE '45000' "
                             "SET MESSAGE_TEXT = 'kept'")
            : QStringLiteral("PRAGMA query_only = ON")));
    test::await(s.delUser());
    EXPECT_EQ(s.selection(), before);
    EXPECT_EQ(s.users(), rows);
    EXPECT_FALSE(s.isDeleting());
    // Exactly one notice, led by the name of the user whose delete failed, and below exactly one
    // report of kind failure.
    EXPECT_EQ(log->notices, QStringList{QStringLiteral("cy: ") + molv::tr(QStringLiteral("storeWriteFailed"))});
    EXPECT_EQ(log->kinds, QList<Reports::Kind>{Reports::Kind::failure});
    EXPECT_TRUE(debugLog().contains(QStringLiteral("User: the delete of users stopped"))) << debugLog().toStdString();
    if (!mariaDb()) test::await(store.client().executeRaw(QStringLiteral("PRAGMA query_only = OFF")));
    EXPECT_EQ(store.users().size(), 2u);
}

// A read the store fails, first or after a delete, is told as a read failure; the rows shown stay,
// so that an empty table is never taken for a store without users.
TEST_P(UsersStore, AFailedReadIsToldAndTheRowsShownStay) {
    add(QStringLiteral("cy"), 2);
    UserState& s = open();
    const std::vector<UserRef> rows = s.users();
    ASSERT_EQ(rows.size(), 2u);
    // From here to the matching show() each load of the users fails.
    test::store_refusal::hide(store.client(), mariaDb(), QStringLiteral("User"));
    // Nothing ticked: the delete is only the reload.
    test::await(s.delUser());
    EXPECT_EQ(takeToasts(), QStringList{molv::tr(QStringLiteral("storeReadFailed"))});
    EXPECT_EQ(log->kinds, QList<Reports::Kind>{Reports::Kind::failure});
    EXPECT_EQ(s.users(), rows);
    // The failed reload must not be logged as a failed delete, though it was reached through
    // delUser().
    EXPECT_FALSE(debugLog().contains(QStringLiteral("User: the delete of users stopped")));
    // takeToasts() empties only the notices, so the kinds are cleared by hand.
    log->kinds.clear();

    test::await(s.getUserList());
    EXPECT_EQ(takeToasts(), QStringList{molv::tr(QStringLiteral("storeReadFailed"))});
    EXPECT_EQ(s.users(), rows);

    // A new state has no earlier rows to keep, so its failed first load leaves the table empty,
    // and the toast alone tells why. The old state is gone now, and s must not be used any more.
    UserState& fresh = open();
    EXPECT_EQ(takeToasts(), QStringList{molv::tr(QStringLiteral("storeReadFailed"))});
    EXPECT_TRUE(fresh.users().empty());
    test::store_refusal::show(store.client(), mariaDb(), QStringLiteral("User"));
    // The same state recovers with a plain reload once the table can be read again.
    test::await(fresh.getUserList());
    EXPECT_TRUE(takeToasts().isEmpty());
    EXPECT_EQ(shownNames(), (QStringList{"admin", "cy"}));
}

// Runs the real page, tool bar and dialog together, where the tests above replace the dialog with
// a recorder.
TEST_P(UsersStore, ThePageAddsThroughTheUserDialogAndShowsNoTickAfterwards) {
    // The navigator owns its pages.
    QPointer<user_page::User> page = new user_page::User;
    navigator.push(page, false);
    navigator.show();
    // The page loads its users by itself and asynchronously; the one row waited for is "admin".
    // Row 0 cannot be ticked before that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->state()->users().size() == 1; }, 20000));
    // Ticked only so that the empty selection at the end proves something.
    page->state()->table()->toggle(0);
    QTest::mouseClick(page->toolBar()->entryWidget(UserState::kAddId), Qt::LeftButton);
    ASSERT_EQ(navigator.dialogCount(), 1);
    auto* dialog = qobject_cast<AddUser*>(navigator.topDialog());
    // The cast gives null if some other dialog is on top.
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isEditing());
    QTest::keyClicks(dialog->userInput()->field(), QStringLiteral("bo"));
    QTest::keyClicks(dialog->passwordInput()->field(), QStringLiteral("123456"));
    // Waits for the submit itself; the reload of the page follows on its own, hence the wait for
    // the second row.
    test::await(dialog->submitAdd());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->state()->users().size() == 2; }, 20000));
    EXPECT_EQ(navigator.dialogCount(), 0);
    EXPECT_TRUE(page->state()->selection().isEmpty());
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(page->state()->table()->isTicked(i));
    // Read through the model of the page's table view, so the new name is checked where the view
    // takes it from, not only in the state.
    EXPECT_EQ(page->table()->model()->index(1, GroupAbleDataTableState::userColumn).data().toString(),
              QStringLiteral("bo"));
}

// Each UsersStore test runs twice, once per provider; the mysql one is the MariaDB run, and
// mariaDb() picks the statements that differ.
INSTANTIATE_TEST_SUITE_P(Store, UsersStore, testing::Values(PrismaProvider::sqlite, PrismaProvider::mysql),
                         test::storeName);

// A fixture class of its own makes a separate suite, so the pictures can be taken with SQLite
// alone.
class UsersScreens : public test::GroupStore {};

TEST_P(UsersScreens, Screenshots) {
    const QString out = QStringLiteral(MOLV_SCREENSHOT_DIR);
    QDir().mkpath(out);
    const QString hash = password_hash::hashWithSalt(QStringLiteral("secret-1"), "0123456789abcdef", 1000);
    // Three users and the fixture's "admin" make the four rows waited for below.
    for (const auto& [name, type] : {std::pair{"Mei Ling", 1}, std::pair{"operator-2", 2}, std::pair{"Ivan", 2}})
        test::await(store.client().user().create(
            UserCreateInput{QString::fromUtf8(name), hash, QString(), type, 0, 0, QString()}));
    for (const QString& locale : {QStringLiteral("en_US"), QStringLiteral("zh_CN"), QStringLiteral("ru_RU")}) {
        // Set before the page is built, so that each page starts out in its language.
        ASSERT_TRUE(Translator::instance().setLocale(locale));
        auto* page = new user_page::User;
        navigator.push(page, false);
        navigator.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->state()->users().size() == 4; }, 20000));
        // Puts one ticked row into the picture.
        page->state()->table()->toggle(2);
        // Lets pending events, such as layout and repaint, run before the window is grabbed.
        QCoreApplication::processEvents();
        EXPECT_TRUE(navigator.grab().save(out + QStringLiteral("/users_%1.png").arg(locale)));
        navigator.pop();
        QCoreApplication::processEvents();
    }
    // The translator is shared by the whole process, so the language is put back for the tests
    // that follow.
    Translator::instance().setLocale(QStringLiteral("en_US"));
}

INSTANTIATE_TEST_SUITE_P(Store, UsersScreens, testing::Values(PrismaProvider::sqlite), test::storeName);

} // namespace
} // namespace molv
