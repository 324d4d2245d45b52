// The user dialog: its form rules, and its saves against a migrated store on SQLite and MariaDB.
#include "app/widgets/add_user/add_user.h"

#include "app/authentication/current_user.h"
#include "app/authentication/password_hash.h"
#include "app/databases/global_db.h"
#include "app/tool/assets.h"
#include "app/tool/log.h"
#include "app/tool/log_utils.h"
#include "app/widgets/controls/input_widget.h"
#include "app/widgets/controls/ins_radio_group.h"
#include "app/widgets/toast.h"
#include "platform/core/translator.h"
#include "platform/engine/error_hook.h"
#include "tests/app/app_test_env.h"
#include "tests/app/widgets/dialog_store_fixture.h"
#include "tests/app/widgets/row_geometry.h"
#include "tests/app/widgets/shown_text.h"
#include "tests/app/widgets/store_refusal.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace molv {
namespace {

using namespace add_user;

// The rows pin the order of the checks: an empty name is reported before an empty password, since
// the first row has both faults and expects errorUserText. A blank password is an error when
// adding but passes when editing, where it means the stored one stays. A password that was typed
// is held to its length in both modes: 5 characters fail, 6 pass.
TEST(AddUserForm, ChecksInOrderAndAnUntouchedPasswordOnEdit) {
    struct Case {
        const char* name;
        const char* password;
        bool editing;
        const char* expected;
    } cases[] = {
        {"", "", false, "errorUserText"}, {"ann", "", false, "errorPwd"}, {"ann", "12345", false, "errorPwdText"},
        {"ann", "123456", false, ""},     {"ann", "", true, ""},          {"ann", "12345", true, "errorPwdText"},
        {"", "", true, "errorUserText"},
    };
    for (const Case& c : cases) {
        AddUserForm form;
        form.userName = QString::fromUtf8(c.name);
        form.password = QString::fromUtf8(c.password);
        EXPECT_EQ(checkForm(form, c.editing), QString::fromLatin1(c.expected))
            << c.name << "/" << c.password << "/" << c.editing;
    }
    // The hint under the field has the same limit as the form check, and an empty key stands for
    // no hint.
    EXPECT_EQ(passwordHintKey(QStringLiteral("12345")), QStringLiteral("errorPwdText"));
    EXPECT_EQ(passwordHintKey(QStringLiteral("123456")), QString());
}

// Covers the two ways a form comes to be, by default for adding and from a stored row for editing,
// and then the group list that the tick boxes change.
TEST(AddUserForm, StartsAsAdministratorWithoutRightsAndTakesAnEditedRow) {
    EXPECT_EQ(AddUserForm{}.type, kAdministrator);
    EXPECT_FALSE(AddUserForm{}.addDelFlag || AddUserForm{}.editFlag);

    // The row is filled by position, so 3 lands in addDelFlag and 0 in editFlag. A flag other than
    // 0 or 1 still counts as set. In the group list "3,1,x,2" the part that is no number is
    // dropped and the stored order is kept, which gives 3, 1, 2.
    const AddUserForm form =
        fromUser(User{5, QStringLiteral("bo"), QStringLiteral("hash"), {}, 2, 3, 0, QStringLiteral("3,1,x,2")});
    EXPECT_EQ(form.password, QString()) << "the stored hash is never shown";
    EXPECT_TRUE(form.addDelFlag);
    EXPECT_FALSE(form.editFlag);
    EXPECT_EQ(form.groupIds, (QList<std::int64_t>{3, 1, 2}));

    QList<std::int64_t> ids{3};
    // Starting from {3}: ticking 1 gives {3, 1}, and ticking 3 again must not add a second 3. If
    // it did, a single untick could leave one behind and the joined text would not be "1".
    tickGroup(ids, 1, true);
    tickGroup(ids, 3, true);
    tickGroup(ids, 3, false);
    EXPECT_EQ(joinGroupIds(ids), QStringLiteral("1"));
    EXPECT_EQ(joinGroupIds({}), QString());
}

// A table over maySave, which weighs who is logged in, which row was opened (nothing when adding)
// and what the form now holds. For a plain user the form is compared with the opened row, and a
// difference in role, rights or groups refuses the save.
TEST(AddUserForm, ManagersSaveAnyFormAndAPlainUserOnlyTheirOwnRowsNameAndPassword) {
    const User own{7, QStringLiteral("cy"), QStringLiteral("hash"), {}, kUser, 0, 1, QStringLiteral("3,1")};
    const User other{8, QStringLiteral("dd"), QStringLiteral("hash"), {}, kUser, 0, 0, QString()};
    // Builds a form from the plain user's own row and applies one change, so that a refused case
    // below can be traced to the field that was touched.
    const auto changed = [&](auto change) {
        AddUserForm form = fromUser(own);
        change(form);
        return form;
    };
    // The stored list is "3,1" and the form holds {1, 3}. The comparison must ignore order, or a
    // user who unticks a group and ticks it again could no longer save.
    const AddUserForm renamed = changed([](AddUserForm& f) {
        f.userName = QStringLiteral("cy2");
        f.password = QStringLiteral("new-secret");
        f.groupIds = {1, 3}; // the same groups ticked again in another order
    });
    const struct {
        const char* what;
        std::optional<User> current;
        std::optional<User> edited;
        AddUserForm form;
        bool allowed;
    } cases[] = {
        {"nobody", std::nullopt, std::nullopt, AddUserForm{}, false},
        {"super administrator adds", User{1, {}, {}, {}, kSuperAdministrator, 0, 0, {}}, std::nullopt, AddUserForm{},
         true},
        {"administrator edits another", User{2, {}, {}, {}, kAdministrator, 0, 0, {}}, other,
         changed([](AddUserForm& f) { f.type = kAdministrator; }), true},
        {"plain user adds", own, std::nullopt, AddUserForm{}, false},
        {"plain user edits another", own, other, fromUser(other), false},
        {"plain user: name, password", own, own, renamed, true},
        {"plain user: role", own, own, changed([](AddUserForm& f) { f.type = kAdministrator; }), false},
        {"plain user: add/delete right", own, own, changed([](AddUserForm& f) { f.addDelFlag = true; }), false},
        {"plain user: edit right", own, own, changed([](AddUserForm& f) { f.editFlag = false; }), false},
        {"plain user: groups", own, own, changed([](AddUserForm& f) { f.groupIds = {1}; }), false},
    };
    for (const auto& c : cases) EXPECT_EQ(maySave(c.current, c.edited, c.form), c.allowed) << c.what;
    // Both rights are set to 1 here on purpose: the role alone decides who manages users, and a
    // plain user with both rights is still not a manager.
    for (std::int64_t type : {0, 1, 2})
        EXPECT_EQ(managesUsers(User{1, {}, {}, {}, type, 1, 1, {}}), type != kUser) << type;
    EXPECT_FALSE(managesUsers(std::nullopt));

    // The update starts with the whole form, and the fields outside name and password are taken
    // out again. An unset field is left out of the write, so a stale form cannot put old rights
    // back into the row.
    const UserUpdateInput mine = ownAccountUpdate(row(renamed, QStringLiteral("h2")));
    EXPECT_TRUE(mine.userName && mine.password);
    EXPECT_FALSE(mine.type || mine.addDelFlag || mine.editFlag || mine.groupIds || mine.model);
}

// Runs each test below once per database. The fixture opens a store in a temporary directory, logs
// the administrator in and gathers what the dialog reports: toasts, errors and the texts passed to
// its callback. Tests drive the dialog through open(), type() and save(), then read the rows back
// from the store rather than trusting the dialog.
class AddUserStore : public testing::TestWithParam<PrismaProvider> {
protected:
    // The handlers are set before the store is opened, so an error raised while opening is
    // gathered as well. The current user comes last because admin() reads it from the open store.
    // A skip returns from here early, and TearDown still runs after it, without a dialog or a
    // current user.
    void SetUp() override {
        test::setUpAppTest();
        setToastHandler([this](const QString& t) { toasts << t; });
        setErrorHandler([this](const QString& m) { errors << m; });
        if (!store.open(dir.path(), GetParam())) GTEST_SKIP() << "no test MariaDB";
        CurrentUser::set(admin());
    }
    // The dialog goes first, while the store and the handlers it may use still exist. Collected
    // errors are checked before the cleanup, which makes an unexpected error fail a test whose own
    // checks passed. The handlers hold a pointer to this fixture and must be replaced before it is
    // destroyed; the other resets keep process-wide state from reaching the next test.
    void TearDown() override {
        dialog.reset();
        test::operationLog();
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        GlobalDB::instance().resetForTests();
        assets::setRootForTests({});
        setToastHandler({});
        setErrorHandler({});
        CurrentUser::clearForTests();
        LogUtils::resetForTests();
    }

    // Reads the row anew on each call, so a copy taken before a save can be compared with one
    // taken after it. value() throws if the row is missing.
    User admin() { return userNamed(QStringLiteral("admin")).value(); }
    // Compares names here and not in a query, so the match is exact on both databases: "ADMIN" is
    // not found as "admin" even where the store treats them as equal.
    std::optional<User> userNamed(const QString& name) {
        for (const User& u : store.users())
            if (u.userName == name) return u;
        return std::nullopt;
    }
    // Writes a plain user straight to the store, past the dialog and its checks, with no rights
    // and no groups. The returned row carries the id that later updates need.
    User addPlain(const QString& name) {
        const QString hash = password_hash::hashWithSalt(QStringLiteral("secret-1"), "0123456789abcdef", 1000);
        return *test::await(
            store.client().user().create(UserCreateInput{name, hash, QString(), kUser, 0, 0, QString()}));
    }
    // Without a user the dialog adds; with one it edits that row. The group boxes come from the
    // store, so the load is awaited before a test may index groupBoxes(). A second call destroys
    // the earlier dialog, which leaves references from previous calls dangling.
    AddUser& open(std::optional<User> user = std::nullopt) {
        dialog = std::make_unique<AddUser>([this](const QString& t) { callbacks << t; }, std::move(user));
        dialog->show();
        test::await(dialog->getGroupList());
        return *dialog;
    }
    // Replaces the text with real key events, so the field reacts as it does to a person typing.
    // To append to what is there, a test calls keyClicks on the field itself.
    static void type(InputWidget* input, const QString& text) {
        input->field()->selectAll();
        QTest::keyClick(input->field(), Qt::Key_Delete);
        QTest::keyClicks(input->field(), text);
    }
    // Waits until the whole save has finished, so toasts, callbacks and rows can be checked on the
    // next line.
    void save() { test::await(dialog->submitAdd()); }

    // Members are destroyed in reverse order: the store closes before the directory that holds its
    // files is removed.
    test::ProgramDir dir;
    test::DialogStore store;
    std::unique_ptr<AddUser> dialog;
    QStringList toasts, errors, callbacks;
};

// One dialog goes through a refused save and then a good one, which also shows that a refusal
// leaves it usable.
TEST_P(AddUserStore, AddsAUserWithAHashedPasswordAndItsGroups) {
    const TbGroup extra = store.addGroup(QStringLiteral("Kitchen"), 1);
    AddUser& d = open();
    ASSERT_EQ(d.groupBoxes().size(), 2);
    type(d.userInput(), QStringLiteral("bo"));
    type(d.passwordInput(), QStringLiteral("12345"));
    EXPECT_EQ(d.passwordHint()->text(), molv::tr(QStringLiteral("errorPwdText")));
    save();
    // takeLast removes the toast again, so this refusal does not linger in the list.
    EXPECT_EQ(toasts.takeLast(), molv::tr(QStringLiteral("errorPwdText")));
    // Appends to the "12345" already in the field, making the 6 characters that clear the hint.
    QTest::keyClicks(d.passwordInput()->field(), QStringLiteral("6"));
    EXPECT_EQ(d.passwordHint()->text(), QString());
    EXPECT_EQ(d.passwordInput()->field()->echoMode(), QLineEdit::Password);
    // The second box is ticked before the first, so the stored list must be Kitchen's id followed
    // by 1: the order of ticking, not the order on screen.
    d.groupBoxes()[1]->click();
    d.groupBoxes()[0]->click();
    d.addDelBox()->click();
    save();

    const std::optional<User> bo = userNamed(QStringLiteral("bo"));
    ASSERT_TRUE(bo);
    EXPECT_TRUE(password_hash::isHashed(bo->password));
    EXPECT_TRUE(password_hash::verifyBlocking(QStringLiteral("123456"), bo->password).matches);
    EXPECT_EQ(bo->type, kAdministrator);
    EXPECT_EQ(bo->addDelFlag, 1);
    EXPECT_EQ(bo->editFlag, 0);
    EXPECT_EQ(bo->groupIds, QString::number(extra.id) + QStringLiteral(",1"));
    EXPECT_EQ(bo->model, QString());
    // One entry proves that the refused save did not call back; the text given on success is
    // empty.
    EXPECT_EQ(callbacks, QStringList{QString()});
    EXPECT_EQ(test::operationLog(1).filter(QStringLiteral(" bo ")).size(), 1);
    EXPECT_TRUE(d.isClosed());
    EXPECT_EQ(CurrentUser::row()->userName, QStringLiteral("admin"));
}

// The name holds a tag and an entity, which a label could render as rich text, and an ampersand,
// which a check box would take as a shortcut mark. All of it must appear literally.
TEST_P(AddUserStore, GroupBoxesShowTheDefaultGroupTranslatedAndEveryNameAsItStands) {
    const QString name = QStringLiteral("<b>x</b> &amp; y");
    store.addGroup(name, 0);
    for (const QString& locale : {QStringLiteral("en_US"), QStringLiteral("ja_JP")}) {
        Translator::instance().setLocale(locale);
        AddUser& d = open();
        ASSERT_EQ(d.groupBoxes().size(), 2);
        EXPECT_TRUE(test::showsAsItStands(d.groupBoxes()[0], molv::tr(QStringLiteral("defaultGroupName"))))
            << d.groupBoxes()[0]->text().toStdString();
        // If the key came back untranslated, the check before this one would compare the key with
        // itself and prove nothing.
        EXPECT_NE(molv::tr(QStringLiteral("defaultGroupName")), QStringLiteral("defaultGroupName"));
        EXPECT_TRUE(test::showsAsItStands(d.groupBoxes()[1], name)) << d.groupBoxes()[1]->text().toStdString();
        dialog.reset();
    }
    // The translator is shared by the whole process, so the locale is put back for the tests that
    // follow.
    Translator::instance().setLocale(QStringLiteral("en_US"));
}

// "admin" is refused on both databases. "ADMIN" is refused on MariaDB but is a new name on SQLite,
// so the store ends with 1 user there and 2 here. The answer has to come from the store, since a
// comparison in the dialog could not suit both.
TEST_P(AddUserStore, DuplicateNameOnAddFollowsTheStoreCollation) {
    for (const QString& name : {QStringLiteral("admin"), QStringLiteral("ADMIN")}) {
        toasts.clear();
        AddUser& d = open();
        type(d.userInput(), name);
        type(d.passwordInput(), QStringLiteral("123456"));
        save();
        // MariaDB compares names without case: "ADMIN" is the administrator there.
        const bool repeated = name == QStringLiteral("admin") || GetParam() == PrismaProvider::mysql;
        EXPECT_EQ(toasts, repeated ? QStringList{molv::tr(QStringLiteral("repeatUser"))} : QStringList{})
            << name.toStdString();
        EXPECT_EQ(d.isClosed(), !repeated);
    }
    EXPECT_EQ(store.users().size(), GetParam() == PrismaProvider::mysql ? 1u : 2u);
}

TEST_P(AddUserStore, EditingTheSuperAdministratorKeepsRoleAndUntouchedPassword) {
    const User before = admin();
    AddUser& d = open(before);
    // The name is locked and the role choice hidden for this account. isVisibleTo asks whether the
    // widget was hidden within the dialog, whatever the state of the window itself.
    EXPECT_FALSE(d.userInput()->field()->isEnabled());
    EXPECT_FALSE(d.roleGroup()->isVisibleTo(&d));
    EXPECT_TRUE(d.passwordInput()->text().isEmpty());
    d.editBox()->click(); // the seeded administrator has both rights: edit right off
    save();
    const User after = admin();
    EXPECT_EQ(after.type, kSuperAdministrator);
    EXPECT_EQ(after.password, before.password) << "an untouched password keeps the stored hash";
    EXPECT_EQ(after.editFlag, 0);
    // The whole row is compared, so the session must also carry the new edit right, not just the
    // name.
    EXPECT_EQ(CurrentUser::row(), after) << "the logged-in user's own row is refreshed";
}

// The counterpart to the test before: the session is refreshed when the saved row is the logged-in
// user's own, and must stay as it was for another row.
TEST_P(AddUserStore, EditingAnotherUserLeavesTheCurrentUserAlone) {
    const User plain = addPlain(QStringLiteral("cy"));
    const User current = *CurrentUser::row();
    AddUser& d = open(plain);
    EXPECT_TRUE(d.roleGroup()->isVisibleTo(&d));
    // Button 0 is the administrator role and button 1 the plain user, as the stored types show
    // here and further down.
    d.roleGroup()->button(0)->click();
    save();
    EXPECT_EQ(userNamed(QStringLiteral("cy"))->type, kAdministrator);
    EXPECT_EQ(userNamed(QStringLiteral("cy"))->password, plain.password);
    EXPECT_EQ(CurrentUser::row(), current);
}

// With Kitchen as K and Hall as H, the dialog opens on "1,K" and the row becomes "1,K,H"
// meanwhile. Unticking K must give "1,H". Writing the dialog's own list would store "1" and lose
// H, so the save has to apply the ticks and unticks to the list as it now stands.
TEST_P(AddUserStore, AnEditChangesTheTickedGroupsOnTheListAsStoredAndRefusesAListTooLong) {
    const TbGroup kitchen = store.addGroup(QStringLiteral("Kitchen"), 1);
    const TbGroup hall = store.addGroup(QStringLiteral("Hall"), 2);
    const User plain = addPlain(QStringLiteral("cy"));
    UserUpdateInput change;
    change.groupIds = StringFieldUpdateOperationsInput{QStringLiteral("1,") + QString::number(kitchen.id)};
    const UserWhereUniqueInput cy{plain.id};
    const User opened = *test::await(store.client().user().update(change, cy));
    AddUser& d = open(opened);
    ASSERT_EQ(d.groupBoxes().size(), 3);
    // Another workstation adds its new group to the row while the dialog is open.
    change.groupIds = StringFieldUpdateOperationsInput{opened.groupIds + u',' + QString::number(hall.id)};
    test::await(store.client().user().update(change, cy));
    d.groupBoxes()[1]->click(); // Kitchen off
    d.roleGroup()->button(0)->click();
    save();
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join(u'\n').toStdString();
    EXPECT_EQ(userNamed(QStringLiteral("cy"))->groupIds, QStringLiteral("1,") + QString::number(hall.id))
        << "the unticked group left, the group added meanwhile stayed";
    EXPECT_EQ(userNamed(QStringLiteral("cy"))->type, kAdministrator);

    // A list the store cannot hold (191 characters on MySQL) is refused on both stores.
    // 190 characters: one more id does not fit.
    QString full = QStringLiteral("1");
    while (full.size() < 187) full += QStringLiteral(",9");
    // Adding ",9" keeps the length odd, 1, 3, 5 and so on, so the loop ends at exactly 187 and
    // these three characters make 190. A further id needs a comma and at least one digit: 192,
    // past the limit of 191.
    full += QStringLiteral(",99");
    ASSERT_EQ(full.size(), 190);
    change.groupIds = StringFieldUpdateOperationsInput{full};
    const User long_ = *test::await(store.client().user().update(change, cy));
    AddUser& again = open(long_);
    again.groupBoxes()[1]->click(); // Kitchen on
    // The role is changed together with the group, to show that a list that does not fit stops the
    // whole edit and not just its group part.
    again.roleGroup()->button(1)->click();
    save();
    EXPECT_EQ(toasts, QStringList{molv::tr(QStringLiteral("groupListFull"))});
    EXPECT_FALSE(again.isClosed());
    EXPECT_EQ(userNamed(QStringLiteral("cy")), long_) << "nothing of the edit is stored";
}

// Unlike adding, a rename to a taken name is told as a failed write with the typed name in front,
// not as repeatUser. The new password travels in the same update, so it must be neither stored nor
// written to a file.
TEST_P(AddUserStore, RenamingToAnotherUsersNameLeavesEverythingAsItWas) {
    const User plain = addPlain(QStringLiteral("cy"));
    AddUser& d = open(plain);
    type(d.userInput(), QStringLiteral("admin"));
    type(d.passwordInput(), QStringLiteral("Typed-Secret-9"));
    save();
    // Log lines may still be waiting in memory; they must be on disk before the files are
    // searched.
    log::flush();
    // The store's unique name refuses the write, and the operator hears of it.
    EXPECT_EQ(toasts, QStringList{QStringLiteral("admin: ") + molv::tr(QStringLiteral("storeWriteFailed"))});
    EXPECT_FALSE(d.isClosed());
    EXPECT_TRUE(callbacks.isEmpty());
    EXPECT_EQ(userNamed(QStringLiteral("cy")), plain);
    // Walks the files below the program directory, looking for the password as it was typed.
    // Database files and symbolic links are passed over.
    for (QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        if (path.endsWith(QLatin1String(".db")) || QFileInfo(path).isSymLink()) continue;
        EXPECT_FALSE(test::readFile(path).contains(QStringLiteral("Typed-Secret-9"))) << path.toStdString();
    }
}

// Each step of a save that the store can fail: the name look-up (the table gone), the add and the
// edit (a trigger refuses them). The dialog stays with what was typed and says which user it was.
TEST_P(AddUserStore, AStoreThatFailsTheSaveIsToldByTheUsersNameAndTheDialogStays) {
    const User plain = addPlain(QStringLiteral("cy"));
    const bool mariaDb = GetParam() == PrismaProvider::mysql;
    using namespace test;
    // Pairs the action that makes the store refuse one step with the one that undoes it, so the
    // loop can run the three failures against the same store.
    struct Case {
        const char* label;
        bool editing;
        std::function<void()> fail, heal;
    };
    const std::vector<Case> cases{
        {"look-up", false, [&] { store_refusal::hide(store.client(), mariaDb, QStringLiteral("User")); },
         [&] { store_refusal::show(store.client(), mariaDb, QStringLiteral("User")); }},
        {"add", false,
         [&] { store_refusal::refuse(store.client(), mariaDb, QStringLiteral("User"), QStringLiteral("INSERT")); },
         [&] { store_refusal::allow(store.client(), mariaDb, QStringLiteral("User"), QStringLiteral("INSERT")); }},
        {"edit", true,
         [&] { store_refusal::refuse(store.client(), mariaDb, QStringLiteral("User"), QStringLiteral("UPDATE")); },
         [&] { store_refusal::allow(store.client(), mariaDb, QStringLiteral("User"), QStringLiteral("UPDATE")); }},
    };
    for (const Case& c : cases) {
        toasts.clear();
        callbacks.clear();
        AddUser& d = c.editing ? open(plain) : open();
        type(d.userInput(), QStringLiteral("bo"));
        type(d.passwordInput(), QStringLiteral("123456"));
        // The fault is set after the dialog has loaded and been filled in, so it strikes the save
        // and not the opening. It is lifted before the checks, because userNamed reads the same
        // table that the first case hides.
        c.fail();
        save();
        c.heal();
        EXPECT_EQ(toasts, QStringList{QStringLiteral("bo: ") + molv::tr(QStringLiteral("storeWriteFailed"))})
            << c.label;
        EXPECT_FALSE(d.isClosed()) << c.label;
        EXPECT_TRUE(callbacks.isEmpty()) << c.label;
        EXPECT_EQ(d.userInput()->field()->text(), QStringLiteral("bo")) << c.label;
        EXPECT_FALSE(userNamed(QStringLiteral("bo"))) << c.label;
        // In the edit case cy was being renamed to bo, so this shows the rename was not stored; in
        // the other two it shows that a bystander row is intact.
        EXPECT_EQ(userNamed(QStringLiteral("cy")), plain) << c.label;
    }
}

// The session belongs to cy while the dialog shows the administrator's row. The click would turn
// the add/delete right off, so a stored 1 means nothing was written.
TEST_P(AddUserStore, PlainUserCannotSave) {
    CurrentUser::set(addPlain(QStringLiteral("cy")));
    AddUser& d = open(admin());
    d.addDelBox()->click();
    save();
    EXPECT_EQ(toasts, QStringList{molv::tr(QStringLiteral("noPermission"))});
    EXPECT_EQ(admin().addDelFlag, 1);
    EXPECT_FALSE(d.isClosed());
}

// Takes one dialog through three saves: a changed right and a changed role are refused, then a
// changed password goes through once the form matches the opened row again.
TEST_P(AddUserStore, APlainUserChangesTheirOwnPasswordButNotTheirRights) {
    const User cy = addPlain(QStringLiteral("cy"));
    CurrentUser::set(cy);
    AddUser& d = open(cy);
    d.addDelBox()->click();
    save();
    EXPECT_EQ(toasts, QStringList{molv::tr(QStringLiteral("noPermission"))});
    EXPECT_EQ(userNamed(QStringLiteral("cy")), cy);
    // A second click restores the right, which leaves the role as the sole reason for the next
    // refusal.
    d.addDelBox()->click();
    d.roleGroup()->button(0)->click();
    toasts.clear();
    save();
    EXPECT_EQ(toasts, QStringList{molv::tr(QStringLiteral("noPermission"))}) << "nor the role";
    d.roleGroup()->button(1)->click();

    // The dialog opened on a row older than the store's: the administrator has granted a right since.
    UserUpdateInput grant;
    // From here the form still holds editFlag 0 from when it was opened, while the store has 1.
    // The save is allowed, as the form agrees with the opened row, and must not carry the old 0
    // back.
    grant.editFlag = IntFieldUpdateOperationsInput{1, {}, {}, {}, {}};
    test::await(store.client().user().update(grant, UserWhereUniqueInput{cy.id}));
    type(d.passwordInput(), QStringLiteral("Changed-9"));
    toasts.clear();
    save();
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join(u'|').toStdString();
    EXPECT_TRUE(d.isClosed());
    const User after = userNamed(QStringLiteral("cy")).value();
    EXPECT_TRUE(password_hash::verifyBlocking(QStringLiteral("Changed-9"), after.password).matches);
    EXPECT_EQ(after.type, kUser);
    EXPECT_EQ(after.editFlag, 1) << "the save writes the name and password only";
    // The session takes the row as the store has it, including the right granted while the dialog
    // was open.
    EXPECT_EQ(CurrentUser::row(), after);
}

TEST_P(AddUserStore, NameAndPasswordLabelsHoldTheirTextAndLineUp) {
    for (const QString& locale : {QStringLiteral("en_US"), QStringLiteral("zh_CN"), QStringLiteral("ru_RU")}) {
        Translator::instance().setLocale(locale);
        AddUser& d = open();
        // Lets pending layout work finish, since the check reads the positions of labels and
        // fields.
        QCoreApplication::processEvents();
        test::expectRowsInOneColumn(&d,
                                    {{d.userInput()->labelBox(), d.userInput()->field()},
                                     {d.passwordInput()->labelBox(), d.passwordInput()->field()}},
                                    locale.toStdString());
        dialog.reset();
    }
    Translator::instance().setLocale(QStringLiteral("en_US"));
}

// The suffixes make test names that tell the databases apart; the mysql provider is the one run
// against MariaDB.
INSTANTIATE_TEST_SUITE_P(Store, AddUserStore, testing::Values(PrismaProvider::sqlite, PrismaProvider::mysql),
                         [](const auto& info) {
                             return std::string(info.param == PrismaProvider::mysql ? "MariaDb" : "Sqlite");
                         });

} // namespace
} // namespace molv
