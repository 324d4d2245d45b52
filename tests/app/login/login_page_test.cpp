// The real login page, offscreen, against the real query engine on SQLite and on the test MariaDB.
#include "app/login/login_page.h"
#include "tests/support/wait.h"

#include "app/authentication/current_user.h"
#include "app/authentication/password_hash.h"
#include "app/orm/creat_prisma.h"
#include "app/router/unit_router.h"
#include "app/src/generated/prisma/app_prisma_client.h"
#include "app/tool/app_preferences.h"
#include "app/tool/log.h"
#include "app/tool/log_utils.h"
#include "app/widgets/constant.h"
#include "app/widgets/controls/input_widget.h"
#include "app/widgets/controls/select_widget.h"
#include "app/widgets/dialog/widget_dialog.h"
#include "app/widgets/toast.h"
#include "platform/core/translator.h"
#include "platform/engine/settings.h"
#include "platform/ui/asset_path.h"
#include "platform/ui/navigator.h"
#include "tests/app/orm/store_test_env.h"
#include "tests/support/test_env.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

using namespace molv;

namespace {

// Has upper and lower case letters, so the lowered and raised forms used further down really are
// different passwords. It is also distinctive enough to search for in the log and the preferences
// file.
const QString kAdminPassword = QStringLiteral("Sentinel-Admin-7q!");

// Hosts the login page in a Navigator that uses the application's own routes, with a program
// directory per test and toasts collected in a list. Tests call open(), act on the form through
// its widgets and wait for the bloc's submissionFinished signal.
class LoginPageTest : public ::testing::Test {
protected:
    // Declared first and so destroyed last: the directory outlives the navigator and the pages in
    // it.
    test::ProgramDir dir;
    Navigator nav;
    QStringList toasts;

    LoginPageTest() {
        auto& s = Settings::instance();
        s.setTimeoutMs("navigatorTransition", 0);
        // Ten minutes, so the delayed first-run check does not fire in the middle of a test. The
        // tests about that check set a short delay themselves.
        s.setTimeoutMs("firstRunCheck", 600000);
        s.setInitialAdminPassword(kAdminPassword);
        AppPreferences::init();
        // Resetting before init makes the log start anew for this test, so searches in it do not
        // meet entries of an earlier one.
        LogUtils::resetForTests();
        LogUtils::init();
        test::useBuiltTranslations();
        test::installEngine(dir.path());
        // The handler captures this fixture, which is why the destructor has to replace it.
        setToastHandler([this](const QString& t) { toasts << t; });
        nav.resize(1280, 720);
        nav.setRouteGenerator(&UnitRouter::generateRoute);
        Constant::globalNavKey().attach(&nav);
        CurrentUser::clearForTests();
    }
    ~LoginPageTest() override {
        // The client exists only if a test got as far as using the store. It is disconnected while
        // the pointer is still set and the program directory is still there.
        if (DataBaseInfo::prisma()) test::await(DataBaseInfo::prisma()->disconnect());
        DataBaseInfo::setPrisma(nullptr);
        setToastHandler({});
        CurrentUser::clearForTests();
        LogUtils::resetForTests();
    }

    LoginPage* open() {
        // Replaces the whole stack, so a second call gives a new page and pointers into the
        // earlier one must no longer be used.
        nav.replaceStack({"login"});
        nav.show();
        QCoreApplication::processEvents();
        // Yields null when the route did not lead to a login page.
        return qobject_cast<LoginPage*>(nav.topPage());
    }
    static void type(InputWidget* input, const QString& text) {
        // Selecting everything first makes the new text replace the old one instead of extending
        // it.
        input->field()->selectAll();
        // An empty text would send no key at all and leave the field as it was, so the selection
        // is deleted with a backspace.
        if (text.isEmpty())
            QTest::keyClick(input->field(), Qt::Key_Backspace);
        else
            QTest::keyClicks(input->field(), text);
    }
    // Presses the button and waits until the run has ended; true when it succeeded.
    static bool submit(LoginPage* page) {
        // The spy has to exist before the click, since a submission may end inside it. In that
        // case the signal is already recorded, and waiting for another would run into the timeout.
        QSignalSpy finished(page->bloc(), &LoginBloc::submissionFinished);
        page->form()->submitButton()->click();
        if (finished.isEmpty() && !finished.wait(90000)) ADD_FAILURE() << "the submission did not end";
        // The signal's first argument is the success flag. The check for an empty list also covers
        // a wait that timed out.
        return !finished.isEmpty() && finished.first().first().toBool();
    }
    // A key to a widget of the page and the wait for the submission it starts; true when it succeeded.
    static bool pressAndWait(LoginPage* page, QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        // As in submit(), the spy comes before the key so that an immediate end is not missed.
        QSignalSpy finished(page->bloc(), &LoginBloc::submissionFinished);
        QTest::keyClick(target, key, modifiers);
        if (finished.isEmpty() && !finished.wait(90000)) ADD_FAILURE() << "no submission ended";
        return !finished.isEmpty() && finished.first().first().toBool();
    }
    // The page's window takes the keyboard, as the operator's does.
    void activate() {
        nav.activateWindow();
        QApplication::setActiveWindow(&nav);
        // A failed ASSERT in a helper leaves the helper but not the calling test, which goes on
        // and then fails at its focus checks.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&nav));
    }
    QString prefsFile() const { return test::readFile(dir.file("preferences.ini")); }
    QString log() const { return test::readFile(LogUtils::logFilePath()); }
    void useMysql(LoginPage* page, const DatabaseConfig& config) {
        // Entry 1 is the MySQL source and entry 0 the local file. Choosing it first makes the
        // connection settings apply.
        page->form()->databaseSelector()->select()->choose(1);
        page->form()->openDatabaseSettings();
        WidgetDialog* dialog = page->form()->settingsDialog();
        ASSERT_NE(dialog, nullptr);
        type(dialog->findChild<InputWidget*>("dbUrlInput"), config.dataBaseUrl);
        type(dialog->findChild<InputWidget*>("dbUserInput"), config.userName);
        type(dialog->findChild<InputWidget*>("dbPasswordInput"), config.password);
        // The typed parts reach the bloc only through this button; closing the dialog in another
        // way discards them.
        dialog->findChild<QPushButton*>("dbConfirm")->click();
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST_F(LoginPageTest, EmptyPreferencesOfferTheAdministratorButNotTheInitialPassword) {
    LoginPage* page = open();
    ASSERT_NE(page, nullptr);
    LoginForm* form = page->form();
    // With nothing stored the form falls back to the name admin and a ticked box. The password
    // stays empty, which keeps the button disabled.
    EXPECT_EQ(form->usernameInput()->text(), "admin");
    EXPECT_EQ(form->passwordInput()->text(), "");
    EXPECT_TRUE(form->rememberBox()->isChecked());
    EXPECT_FALSE(form->submitButton()->isEnabled());
    EXPECT_FALSE(form->settingsButton()->isVisible());
    EXPECT_FALSE(log().contains(kAdminPassword));
}

TEST_F(LoginPageTest, AnUntickedFlagLeavesBothFieldsEmpty) {
    AppPreferences::prefs().setValue("userName", "operator");
    AppPreferences::prefs().setValue("rememberPassword", false);
    // A name and a password are both stored, so the empty fields below result from the flag alone.
    AppPreferences::setProtectedPassword("kept-1");
    LoginForm* form = open()->form();
    EXPECT_EQ(form->usernameInput()->text(), "");
    EXPECT_EQ(form->passwordInput()->text(), "");
    EXPECT_FALSE(form->rememberBox()->isChecked());
    EXPECT_EQ(form->parentWidget()->findChild<QProgressBar*>()->isVisible(), false);
}

TEST_F(LoginPageTest, ARememberedPasswordIsNeverRevealedAndTheFirstEditStartsANewOne) {
    AppPreferences::prefs().setValue("userName", "operator");
    AppPreferences::setProtectedPassword("kept-1");
    LoginPage* page = open();
    LoginForm* form = page->form();
    QLineEdit* field = form->passwordInput()->field();
    // The bloc holds the real password while the field holds a mask, so the form can be submitted
    // without the text ever being in the widget.
    EXPECT_EQ(page->bloc()->state().password.value(), "kept-1");
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    // The field holds only the mask, so nothing can copy or reveal the remembered text from it.
    EXPECT_FALSE(field->text().contains("kept-1"));
    // Builds a string of bullets as long as the field's text; equality means that it contains no
    // other character.
    EXPECT_EQ(field->text(), QString(field->text().size(), QChar(0x2022)));
    EXPECT_FALSE(form->eyeButton()->isVisible());
    EXPECT_TRUE(form->submitButton()->isEnabled());
    // Not even the component's flag shows it.
    page->bloc()->add(LoginObscurePasswordChangeEvent{false});
    QCoreApplication::processEvents();
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);

    field->setFocus();
    // Puts the caret behind the mask without selecting it. An ordinary line edit would append the
    // x to the bullets; here the first edit has to replace them.
    field->end(false);
    QTest::keyClick(field, Qt::Key_X);
    QCoreApplication::processEvents();
    EXPECT_EQ(field->text(), "x");
    // The remembered password is gone from the bloc as well, so a login would now use just the
    // typed character.
    EXPECT_EQ(page->bloc()->state().password.value(), "x");
    EXPECT_TRUE(form->eyeButton()->isVisible());
    EXPECT_EQ(field->echoMode(), QLineEdit::Normal); // the flag set above now applies

    // A backspace as the first edit empties the field.
    LoginPage* again = open();
    // Nothing was submitted, so the stored password is still there and the new page starts with a
    // mask again.
    QLineEdit* second = again->form()->passwordInput()->field();
    second->end(false);
    QTest::keyClick(second, Qt::Key_Backspace);
    // An ordinary backspace would remove a single bullet and leave the others standing.
    EXPECT_EQ(second->text(), "");
    EXPECT_EQ(again->bloc()->state().password.value(), "");
}

TEST_F(LoginPageTest, TheEyeShowsAndHidesTypedCharacters) {
    LoginForm* form = open()->form();
    type(form->passwordInput(), "typed");
    QLineEdit* field = form->passwordInput()->field();
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    // QIcon cannot be compared for equality, so the rendered pixels are.
    const QImage hidden = form->eyeButton()->icon().pixmap(22).toImage();
    form->eyeButton()->click();
    EXPECT_EQ(field->echoMode(), QLineEdit::Normal);
    EXPECT_NE(form->eyeButton()->icon().pixmap(22).toImage(), hidden);
    form->eyeButton()->click();
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
}

TEST_F(LoginPageTest, TheSourceSwitchKeepsTheTypedMysqlParts) {
    LoginPage* page = open();
    LoginForm* form = page->form();
    type(form->passwordInput(), "pw");
    EXPECT_TRUE(form->submitButton()->isEnabled());

    form->databaseSelector()->select()->choose(1);
    EXPECT_TRUE(form->settingsButton()->isVisible());
    EXPECT_FALSE(form->submitButton()->isEnabled()); // no MySQL parts yet

    form->openDatabaseSettings();
    WidgetDialog* dialog = form->settingsDialog();
    ASSERT_NE(dialog, nullptr);
    type(dialog->findChild<InputWidget*>("dbUrlInput"), "db:3306/fleet");
    // Closing by the icon keeps nothing.
    dialog->closeIcon()->click();
    QCoreApplication::processEvents();
    // The address was typed but never confirmed, so the bloc still has an empty one.
    EXPECT_EQ(page->bloc()->state().sqlite.value().dataBaseUrl, "");

    useMysql(page, DatabaseConfig{"root", "s3cret", "db:3306/fleet", false});
    EXPECT_EQ(page->bloc()->state().sqlite.value(), (DatabaseConfig{"root", "s3cret", "db:3306/fleet", false}));
    // The form password typed at the start and the three MySQL parts together make the form valid.
    EXPECT_TRUE(form->submitButton()->isEnabled());

    form->databaseSelector()->select()->choose(0);
    EXPECT_FALSE(form->settingsButton()->isVisible());
    form->databaseSelector()->select()->choose(1);
    EXPECT_EQ(page->bloc()->state().sqlite.value(), (DatabaseConfig{"root", "s3cret", "db:3306/fleet", false}));
    // The dialog opens on the kept parts.
    form->openDatabaseSettings();
    EXPECT_EQ(form->settingsDialog()->findChild<InputWidget*>("dbUserInput")->text(), "root");

    // Without an address the button is disabled again.
    type(form->settingsDialog()->findChild<InputWidget*>("dbUrlInput"), "");
    form->settingsDialog()->findChild<QPushButton*>("dbConfirm")->click();
    // The settings belong to the chosen source, so emptying one of them invalidates the form even
    // though user name and password are unchanged.
    EXPECT_FALSE(form->submitButton()->isEnabled());
}

TEST_F(LoginPageTest, TheFirstRunMarkerIsConsumedOnce) {
    // Overrides the fixture's ten minutes, so that the check comes as soon as the event loop runs.
    Settings::instance().setTimeoutMs("firstRunCheck", 0);
    // Points the download at the local machine, where the request is refused, so the test depends
    // on no outside service.
    Settings::instance().setUpdateServiceBase("http://127.0.0.1:1");
    QDir(dir.path()).mkpath("config");
    const QString marker = dir.file("config/firstRunFile.config");
    test::writeFile(marker, "1");
    open();
    MOLV_WAIT_UNTIL(log().contains("检测111 第一次安装"));
    EXPECT_FALSE(QFile::exists(marker));
    // The first check deleted the marker, so this page finds none and logs the other message.
    open();
    MOLV_WAIT_UNTIL(log().contains("检测111 不是第一次安装"));
    // The second message has extra characters between the number and the shared ending, so it does
    // not contain the first one and the count stays at 1.
    EXPECT_EQ(log().count("检测111 第一次安装"), 1);
    // The first run's configuration download ends on its refused list request: nothing of it may
    // outlive the test.
    MOLV_WAIT_UNTIL(log().contains("get all dll fail"));
}

TEST_F(LoginPageTest, APageGoneBeforeItsSecondSkipsTheCheck) {
    // Short enough to come due during the wait below if the check were still pending.
    Settings::instance().setTimeoutMs("firstRunCheck", 20);
    QDir(dir.path()).mkpath("config");
    const QString marker = dir.file("config/firstRunFile.config");
    test::writeFile(marker, "1");
    auto* page = new LoginPage;
    // Deleted before the event loop has run, so the delayed check cannot have started yet.
    delete page;
    // Ten times the delay of the check. The untouched marker and the missing log entry then show
    // that it was dropped with the page.
    QTest::qWait(200);
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_FALSE(log().contains("检测111"));
}

// A click into the middle of the remembered password's mask and the new password typed: the
// field holds what was typed, in its order, and Return logs in with it.
TEST_F(LoginPageTest, ARememberedPasswordTakesTheTypingWhereTheOperatorClicked) {
    // Stored before open(), because the page reads the remembered password when it is created.
    AppPreferences::setProtectedPassword("kept-1");
    LoginPage* page = open();
    activate();
    QLineEdit* field = page->form()->passwordInput()->field();
    ASSERT_TRUE(page->form()->holdsRememberedPassword());
    // Into the middle of the mask's characters.
    const QChar shown(field->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, field));
    // The horizontal position includes the width of four characters as the style draws them, so
    // the click lands inside the mask and not before or behind it.
    const int x = field->textMargins().left() + 4 + field->fontMetrics().horizontalAdvance(QString(4, shown));
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(x, field->height() / 2));
    ASSERT_TRUE(field->hasFocus());
    ASSERT_GT(field->cursorPosition(), 0);
    ASSERT_LT(field->cursorPosition(), field->text().size()) << "the caret stands inside the mask";
    QTest::keyClicks(field, kAdminPassword);
    QCoreApplication::processEvents();
    EXPECT_EQ(field->text(), kAdminPassword);
    // The caret stands behind the last typed character. Had it stayed at the clicked place, the
    // characters would have been mixed in order or with the mask.
    EXPECT_EQ(field->cursorPosition(), kAdminPassword.size());
    EXPECT_EQ(page->bloc()->state().password.value(), kAdminPassword);
    EXPECT_TRUE(pressAndWait(page, field, Qt::Key_Return));
}

// Return and Enter log in from either field and from the focused button, whenever the button is
// enabled; with the button greyed they do nothing.
TEST_F(LoginPageTest, ReturnOrEnterLogsInFromTheFieldsAndTheButton) {
    struct Case {
        const char* where;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {
        {"user", Qt::Key_Return, {}},
        {"password", Qt::Key_Return, {}},
        {"password", Qt::Key_Enter, Qt::KeypadModifier},
        {"button", Qt::Key_Return, {}},
        {"remember", Qt::Key_Enter, Qt::KeypadModifier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // The previous case ended logged in, so the current user is cleared before the next one.
        CurrentUser::clearForTests();
        LoginPage* page = open();
        activate();
        LoginForm* form = page->form();
        const QString where = QLatin1String(c.where);
        QWidget* target = form->passwordInput()->field();
        if (where == "user") target = form->usernameInput()->field();
        if (where == "button") target = form->submitButton();
        if (where == "remember") target = form->rememberBox();
        form->passwordInput()->field()->setFocus();
        // From the second case on, the earlier login has left a remembered password. The typing
        // replaces its mask, so no selection is needed first.
        QTest::keyClicks(form->passwordInput()->field(), kAdminPassword);
        // The password field had the focus for typing; it now moves to the widget whose key
        // handling is being tried.
        target->setFocus();
        ASSERT_TRUE(target->hasFocus());
        EXPECT_TRUE(pressAndWait(page, target, c.key, c.modifiers));
        // A successful login replaces the login page, which is why the next case opens a new one.
        EXPECT_EQ(nav.topPage()->objectName(), "systemParameterNavigation");
    }
    // No password: the button is greyed and Return starts nothing.
    LoginPage* page = open();
    activate();
    QLineEdit* field = page->form()->passwordInput()->field();
    field->setFocus();
    // The logins above left a remembered password, which would keep the button enabled until it is
    // removed.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    ASSERT_FALSE(page->form()->submitButton()->isEnabled());
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_NE(page->bloc()->state().status, FormStatus::submissionInProgress);
    EXPECT_EQ(nav.topPage(), page);
}

// Tab goes user, password, data source, Log in, Remember; the data source takes the keyboard, and
// its connection settings, shown for the SQL store, stand between it and Log in.
TEST_F(LoginPageTest, TabReachesTheDataSourceWhichTheKeyboardChooses) {
    LoginPage* page = open();
    activate();
    LoginForm* form = page->form();
    QWidget* source = form->databaseSelector()->select()->box();
    // A greyed Log in is passed over: a password makes it one of the stops.
    type(form->passwordInput(), kAdminPassword);
    form->usernameInput()->field()->setFocus();
    // Sends Tab to whatever has the focus and returns the widget that has it afterwards, so
    // repeated calls walk along the chain.
    const auto tab = [] {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        return QApplication::focusWidget();
    };
    EXPECT_EQ(tab(), form->passwordInput()->field());
    EXPECT_EQ(tab(), source);
    EXPECT_EQ(tab(), form->submitButton());
    EXPECT_EQ(tab(), form->rememberBox());

    source->setFocus();
    QTest::keyClick(source, Qt::Key_Down);
    EXPECT_FALSE(page->bloc()->state().sqlite.value().isSqlite) << "Down chooses the SQL store";
    EXPECT_TRUE(form->settingsButton()->isVisible());
    // The settings button is a stop only while it is visible, which is why the first walk went
    // straight from the data source to Log in.
    EXPECT_EQ(tab(), form->settingsButton());
    // Space opens the list on the chosen entry; Up and Return choose the local store.
    source->setFocus();
    QTest::keyClick(source, Qt::Key_Space);
    SelectWidget* select = form->databaseSelector()->select();
    ASSERT_NE(select->popupList(), nullptr);
    // The list opens on the entry in use, the SQL store in row 1, so a single Up reaches row 0.
    EXPECT_EQ(select->popupList()->currentRow(), 1);
    QTest::keyClick(select->popupList(), Qt::Key_Up);
    QTest::keyClick(select->popupList(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(select->isOpen());
    EXPECT_TRUE(page->bloc()->state().sqlite.value().isSqlite);
    EXPECT_FALSE(form->settingsButton()->isVisible());
}

TEST_F(LoginPageTest, TheSeededAdministratorLogsInOnSqlite) {
    LoginPage* page = open();
    // Turns null when the page is destroyed, which happens some time after the stack was replaced.
    QPointer<LoginPage> gone = page;
    type(page->form()->passwordInput(), kAdminPassword);
    ASSERT_TRUE(submit(page));
    EXPECT_EQ(toasts.last(), molv::tr("loginSuccess"));
    ASSERT_TRUE(CurrentUser::row().has_value());
    EXPECT_EQ(CurrentUser::row()->userName, "admin");
    EXPECT_EQ(CurrentUser::row()->addDelFlag, 1);
    // The stack was replaced: the settings page alone, the login page deleted once the loop ran.
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_EQ(nav.topPage()->objectName(), "systemParameterNavigation");
    MOLV_WAIT_UNTIL(gone.isNull());
    // Writes pending values to disk, so that the file read below is the one just saved.
    AppPreferences::prefs().sync();
    EXPECT_EQ(AppPreferences::prefs().value("userName").toString(), "admin");
    EXPECT_TRUE(AppPreferences::prefs().value("rememberPassword").toBool());
    EXPECT_EQ(AppPreferences::protectedPassword(), kAdminPassword);
    // The password was stored, since it reads back correctly, but not in readable form.
    EXPECT_FALSE(prefsFile().contains(kAdminPassword));
    EXPECT_FALSE(log().contains(kAdminPassword));
    EXPECT_TRUE(log().contains("用户名:admin"));

    // The next login with the box unticked removes the stored password.
    LoginPage* next = open();
    // The last login stored a ticked box, so one click unticks it.
    next->form()->rememberBox()->click();
    type(next->form()->passwordInput(), kAdminPassword);
    ASSERT_TRUE(submit(next));
    AppPreferences::prefs().sync();
    // The entry is removed and not merely emptied.
    EXPECT_FALSE(AppPreferences::prefs().contains("password"));
    EXPECT_FALSE(AppPreferences::prefs().value("rememberPassword").toBool());
}

TEST_F(LoginPageTest, WrongCredentialsFailAndChangeNothing) {
    struct Case {
        const char* what;
        QString user;
        QString password;
    };
    const std::vector<Case> cases = {
        {"wrong password", "admin", "not-it"},
        {"password in another case", "admin", kAdminPassword.toLower()},
        {"user name in another case", "ADMIN", kAdminPassword},
        {"unknown user", "nobody", kAdminPassword},
    };
    User earlier;
    earlier.userName = "earlier";
    for (const Case& c : cases) {
        // Somebody is already set as current user, so a failed login that cleared or replaced the
        // row would be noticed.
        CurrentUser::set(earlier);
        toasts.clear();
        // Taken before the page opens, so the comparison also covers what opening it might write.
        const QString prefsBefore = prefsFile();
        LoginPage* page = open();
        type(page->form()->usernameInput(), c.user);
        type(page->form()->passwordInput(), c.password);
        EXPECT_FALSE(submit(page)) << c.what;
        EXPECT_EQ(toasts, QStringList{molv::tr("loginFail")}) << c.what;
        EXPECT_EQ(page->bloc()->state().status, FormStatus::submissionFailure) << c.what;
        // A failed submission leaves the inputs valid, so the operator can try again without
        // editing anything.
        EXPECT_TRUE(page->form()->submitButton()->isEnabled()) << c.what;
        EXPECT_EQ(prefsFile(), prefsBefore) << c.what;
        EXPECT_EQ(CurrentUser::row(), earlier) << c.what;
        EXPECT_EQ(nav.topPage(), page) << c.what;
    }
}

TEST_F(LoginPageTest, APreferenceThatCannotBeWrittenFailsTheLoginUntilTheWriteWorksAgain) {
    LoginPage* page = open();
    type(page->form()->passwordInput(), kAdminPassword);
    // A folder where the preferences file belongs refuses every write, as a full disk does.
    QFile::remove(dir.file("preferences.ini"));
    ASSERT_TRUE(QDir().mkpath(dir.file("preferences.ini")));
    // The credentials are right, so the failure can come from nothing but the preference that
    // could not be written.
    EXPECT_FALSE(submit(page));
    EXPECT_EQ(toasts, QStringList{molv::tr("loginFail")});
    // A login that fails while saving leaves nobody logged in.
    EXPECT_FALSE(CurrentUser::row().has_value());
    EXPECT_TRUE(log().contains(R"(e: the preference "userName" could not be written)")) << log().toStdString();

    // Once the file can be written again, the same form logs in and the preferences are kept.
    ASSERT_TRUE(QDir(dir.file("preferences.ini")).removeRecursively());
    // Emptied so that the list compared below holds the second attempt's message alone.
    toasts.clear();
    EXPECT_TRUE(submit(page));
    EXPECT_EQ(toasts, QStringList{molv::tr("loginSuccess")});
    EXPECT_TRUE(prefsFile().contains("userName=admin")) << prefsFile().toStdString();
}

TEST_F(LoginPageTest, AStalledStoreEndsTheRunWithAMessageAndCanBeTriedAgain) {
    // An engine that answers its status but never a query.
    QFile::remove(dir.file(test::kEngineName));
    // Takes the place of the real engine removed just before. Its recording and its replies are
    // set through environment variables.
    test::installFakeEngine(dir.path());
    qputenv("FAKE_ENGINE_RECORD", dir.file("record.jsonl").toUtf8());
    test::writeFile(dir.file("replies.json"), R"([{"stall":true}])");
    qputenv("FAKE_ENGINE_REPLIES", dir.file("replies.json").toUtf8());
    // A stalled reply would never end by itself, so this wait decides how long the submission
    // lasts.
    Settings::instance().setTimeoutMs("prismaQuery", 300);

    LoginPage* page = open();
    type(page->form()->passwordInput(), kAdminPassword);
    EXPECT_FALSE(submit(page));
    EXPECT_EQ(toasts, QStringList{molv::tr("loginTimeout")});
    // Were the two translations the same, the check above could not tell a timeout from refused
    // credentials.
    EXPECT_NE(molv::tr("loginTimeout"), molv::tr("loginFail"));
    EXPECT_TRUE(page->form()->submitButton()->isVisible());
    EXPECT_TRUE(page->form()->submitButton()->isEnabled());
    EXPECT_FALSE(CurrentUser::row().has_value());

    // Once the store answers again, the same form logs in (with the production wait: a loaded
    // machine can take longer than the short one for the store's first queries).
    QFile::remove(dir.file(test::kEngineName));
    test::installEngine(dir.path());
    Settings::instance().setTimeoutMs("prismaQuery", 30000);
    toasts.clear();
    EXPECT_TRUE(submit(page));
    EXPECT_EQ(toasts, QStringList{molv::tr("loginSuccess")});
    // Environment variables belong to the whole process, so leaving them set would affect later
    // tests.
    qunsetenv("FAKE_ENGINE_RECORD");
    qunsetenv("FAKE_ENGINE_REPLIES");
}

TEST_F(LoginPageTest, AnUnknownNameDoesTheSameHashWorkAsAKnownOne) {
    LoginPage* page = open();
    type(page->form()->passwordInput(), "not-it");
    EXPECT_FALSE(submit(page)); // the first run also seeds the administrator's hash
    for (const char* name : {"nobody", "admin"}) {
        type(page->form()->usernameInput(), QString::fromLatin1(name));
        // The counter runs over the whole process, so the work of one submission is the difference
        // between two readings.
        const long long before = password_hash::derivedIterations();
        EXPECT_FALSE(submit(page)) << name;
        // A name without a row costs one full derivation, just like a known name with a wrong
        // password, so both take the same hashing work.
        EXPECT_EQ(password_hash::derivedIterations() - before, password_hash::kIterations) << name;
    }
}

TEST_F(LoginPageTest, TheStoreAndTheLogsAreOwnerOnly) {
    // With this mask an ordinary create gives folders 0755 and files 0644, so the stricter modes
    // below must be set on purpose.
    test::CreationMask mask(0022);
    LogUtils::resetForTests();
    // The fixture has already created this folder before the mask was set. It is removed so that
    // init() creates it again.
    QDir(dir.file("logs")).removeRecursively();
    LogUtils::init();
    LoginPage* page = open();
    type(page->form()->passwordInput(), kAdminPassword);
    ASSERT_TRUE(submit(page));
    log::debugLog(QStringLiteral("an entry"));
    // Makes sure that the entry has reached the file before its mode is read.
    log::flush();
    const QString debugLog = dir.file("molvLinkDatabases/logs/") + log::fileName(QDate::currentDate());
    const std::vector<std::pair<QString, int>> expected{
        {dir.file("molvLinkDatabases"), 0700}, {dir.file("molvLinkDatabases/orm.db"), 0600}, {dir.file("logs"), 0700},
        {LogUtils::logFilePath(), 0600},       {dir.file("molvLinkDatabases/logs"), 0700},   {debugLog, 0600},
    };
    for (const auto& [path, mode] : expected) EXPECT_EQ(test::modeOf(path), mode) << path.toStdString();
}

TEST_F(LoginPageTest, EditsDuringASubmissionDoNotReenableTheButton) {
    LoginPage* page = open();
    LoginForm* form = page->form();
    type(form->passwordInput(), "not-it");
    QSignalSpy finished(page->bloc(), &LoginBloc::submissionFinished);
    form->submitButton()->click();
    // Everything up to the wait below happens while the submission is still running.
    ASSERT_TRUE(page->bloc()->isSubmitting());
    // A second press and edits while it runs.
    page->bloc()->add(LoginSubmitEvent{{}, {}});
    type(form->usernameInput(), "");
    EXPECT_EQ(page->bloc()->state().status, FormStatus::submissionInProgress);
    // The input follows the edit during the run; just the status is held back.
    EXPECT_EQ(page->bloc()->state().username.value(), "");
    EXPECT_FALSE(form->submitButton()->isEnabled());
    ASSERT_TRUE(finished.wait(90000));
    // The second press was ignored: one signal here, and below one user name entry in the log.
    EXPECT_EQ(finished.size(), 1);
    // The run used what was typed at the press; the end status follows the inputs as they are now.
    EXPECT_EQ(page->bloc()->state().status, FormStatus::invalid);
    // The user name was cleared during the run, so the form is invalid when the status follows the
    // inputs again.
    EXPECT_FALSE(form->submitButton()->isEnabled());
    EXPECT_EQ(log().count("用户名:"), 1);
    EXPECT_TRUE(log().contains("用户名:admin"));
}

TEST_F(LoginPageTest, TheSeededAdministratorLogsInOnMariaDb) {
    if (qEnvironmentVariableIsEmpty("MOLV_TEST_MYSQL_URL")) GTEST_SKIP() << "MOLV_TEST_MYSQL_URL is not set";
    test::MysqlDatabase database;
    ASSERT_FALSE(database.url().isEmpty());
    const QUrl url(database.url());
    // The address has the form host:port/name. The URL's path already starts with the slash, and
    // 3306 is used when the URL names no port.
    const DatabaseConfig config{url.userName(), url.password(),
                                url.host() + u':' + QString::number(url.port(3306)) + url.path(), false};

    LoginPage* page = open();
    useMysql(page, config);
    type(page->form()->passwordInput(), kAdminPassword.toUpper());
    EXPECT_FALSE(submit(page));
    EXPECT_EQ(toasts.last(), molv::tr("loginFail"));
    EXPECT_FALSE(CurrentUser::row().has_value());

    // MariaDB's default collations ignore case, so the query itself may return the row for admin.
    // The login must still refuse the name.
    type(page->form()->usernameInput(), "Admin");
    type(page->form()->passwordInput(), kAdminPassword);
    EXPECT_FALSE(submit(page));

    type(page->form()->usernameInput(), "admin");
    // The right password is still in the field from the attempt before, so changing the name alone
    // is enough.
    ASSERT_TRUE(submit(page));
    ASSERT_TRUE(CurrentUser::row().has_value());
    EXPECT_EQ(CurrentUser::row()->userName, "admin");
    // An empty string is contained in every text, so an empty database password is replaced by a
    // character that the log is not expected to hold.
    EXPECT_FALSE(log().contains(config.password.isEmpty() ? QStringLiteral("\x01") : config.password));
}

// The picture is decoded on a worker; once there it covers the page, centred, scaled once per size.
TEST_F(LoginPageTest, TheBackgroundArrivesAndCoversThePageCentred) {
    LoginPage* page = open();
    // Decoding takes place on a worker, so the page is polled until the picture has arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->hasBackground(); }, 30000));
    const QImage source(assetPath(QStringLiteral("assets/images/login_bg.png")));
    ASSERT_FALSE(source.isNull());
    // A wide and a square window, so that the picture is cropped differently in the two.
    for (const QSize size : {QSize(1280, 720), QSize(900, 900)}) {
        nav.resize(size);
        QCoreApplication::processEvents();
        const QImage shown = page->grab().toImage();
        // The smallest size with the same proportions that covers the page. A picture of 1920x1080
        // on a page of 900x900 would become 1600x900.
        const QSize scaled = source.size().scaled(page->size(), Qt::KeepAspectRatioByExpanding);
        const QImage expected = source.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Half of the overhang on each axis. In the same example 350 pixels are cut off on the
        // left and none at the top.
        const QPoint offset((scaled.width() - page->width()) / 2, (scaled.height() - page->height()) / 2);
        // Two opposite corners, where a picture that was shifted or did not reach the edge would
        // show.
        for (const QPoint at : {QPoint(2, 2), QPoint(page->width() - 3, page->height() - 3)}) {
            const QColor a = shown.pixelColor(at), b = expected.pixelColor(at + offset);
            // Allows a summed difference of 12 over the three channels, since the page's own
            // scaling need not match to the last bit.
            EXPECT_LE(std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()), 12)
                << size.width() << "x" << size.height() << " at " << at.x() << "," << at.y();
        }
    }
}

TEST_F(LoginPageTest, Screenshots) {
    const QString out = QStringLiteral(MOLV_SCREENSHOT_DIR);
    QDir().mkpath(out);
    for (const QString& locale : {QStringLiteral("en_US"), QStringLiteral("zh_CN"), QStringLiteral("ru_RU")}) {
        // Set before open(), so that the page is built with the texts of this language.
        Translator::instance().setLocale(locale);
        for (const QSize size : {QSize(1280, 720), QSize(1920, 1080)}) {
            nav.resize(size);
            LoginPage* page = open();
            // Without this wait the picture could be taken before the background has been decoded.
            ASSERT_TRUE(QTest::qWaitFor([&] { return page->hasBackground(); }, 30000));
            QCoreApplication::processEvents();
            const QString file =
                QStringLiteral("%1/login_%2_%3x%4.png").arg(out, locale).arg(size.width()).arg(size.height());
            EXPECT_TRUE(nav.grab().save(file)) << file.toStdString();
        }
    }
    // The translator is shared by the whole process, so the language is put back for the tests
    // that follow.
    Translator::instance().setLocale("en_US");
}
