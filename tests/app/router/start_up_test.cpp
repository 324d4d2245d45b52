// The application's entry: its order around the root, the start locale, the avatar check, the hooks.
#include "app/main.h"
#include "tests/support/wait.h"

#include "app/app.h"
#include "app/login/login_page.h"
#include "app/tool/app_preferences.h"
#include "app/tool/device/data_converter.h"
#include "app/tool/device/system_config.h"
#include "app/tool/log_utils.h"
#include "platform/core/translator.h"
#include "platform/engine/detach.h"
#include "platform/engine/error_hook.h"
#include "platform/engine/settings.h"
#include "platform/ui/navigator.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

using namespace molv;

namespace {

// Fixture for the tests that run the real entry function or its helpers. It clears the log, system
// configuration and converter state first, because the entry fills process-wide objects that would
// otherwise carry over between tests.
struct StartUp : ::testing::Test {
    test::ProgramDir dir;
    StartUp() {
        Settings::instance().setTimeoutMs("navigatorTransition", 0);
        Settings::instance().setTimeoutMs("firstRunCheck", 600000);
        LogUtils::resetForTests();
        system_config::resetForTests();
        DataConverter::instance().resetForTests();
        // The data folder beside the program is the build's.
        QFile::link(QStringLiteral(MOLV_TEST_DATA_DIR), dir.file("data"));
    }
    ~StartUp() override {
        // The entry installs process-wide error handlers; empty ones replace them, so errors in
        // later tests do not reach handlers set up here.
        setErrorHandler({});
        setEventErrorHandler({});
        Translator::instance().setLocale("en_US");
        LogUtils::resetForTests();
    }
    QString log() const { return test::readFile(LogUtils::logFilePath()); }
    // The entry's root, with what it printed on the console.
    std::pair<std::unique_ptr<QWidget>, QString> start() {
        // Capturing starts before the entry runs, since messages about refused settings may be
        // printed while the root is being built.
        testing::internal::CaptureStdout();
        // The entry returns a raw pointer and the unique_ptr takes ownership, so the root is
        // destroyed with the test's local variable.
        std::unique_ptr<QWidget> root(main::main({}));
        // The model documents are read on a worker: what they say comes once they are read.
        bool read = false;
        // The callback sets the flag and qWaitFor keeps the event loop turning until then. Reading
        // the console text earlier could miss complaints about the documents.
        system_config::whenLoaded(root.get(), [&read] { read = true; });
        EXPECT_TRUE(QTest::qWaitFor([&read] { return read; }, test::kWaitMs)) << "the model documents were not read";
        std::fflush(stdout);
        return {std::move(root), QString::fromStdString(testing::internal::GetCapturedStdout())};
    }
    // Gives null when the root is not an App or the top page is not a LoginPage, so callers assert
    // on the pointer before they use it.
    static QLabel* startupNotice(QWidget* root) {
        auto* app = qobject_cast<App*>(root);
        auto* page = app ? qobject_cast<LoginPage*>(app->view()->navigator()->topPage()) : nullptr;
        return page ? page->startupNotice() : nullptr;
    }
};

// The co_return is not reached, but it makes this function a coroutine. Without it the exception
// would leave the call at once instead of being held in the task.
QCoro::Task<void> failingTask() {
    throw std::runtime_error("task failed for mysql://root:pw@db/x");
    co_return;
}

} // namespace

// A saved locale wins: ru_RU is kept on a de_DE system. With none saved, an exact match comes
// first (zh_HK), then another region of the same language (pt_BR gives pt_PT), and last en_US, as
// for de_DE.
TEST(InitialLocale, ExactThenSameLanguageThenEnglish) {
    struct Case {
        const char* saved;
        const char* system;
        const char* expected;
    } cases[] = {
        {"", "de_DE", "en_US"}, {"", "zh_TW", "zh_CN"},      {"", "zh_HK", "zh_HK"},      {"", "pt_BR", "pt_PT"},
        {"", "ja_JP", "ja_JP"}, {"ru_RU", "de_DE", "ru_RU"}, {"ko_KR", "zh_CN", "ko_KR"}, {"", "en_GB", "en_US"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(main::initialLocale(c.saved, QLocale(QString::fromLatin1(c.system))), c.expected)
            << c.saved << " " << c.system;
}

TEST_F(StartUp, TheEntryBuildsTheRootOnTheLoginPageAndFinishesAfterIt) {
    // Written before the entry runs, because the language is read during start-up.
    test::writeFile(dir.file("languageConfig.txt"), R"({"languageType":"ru_RU"})");
    std::unique_ptr<QWidget> root(main::main({}));
    auto* app = qobject_cast<App*>(root.get());
    ASSERT_NE(app, nullptr);
    EXPECT_NE(qobject_cast<LoginPage*>(app->view()->navigator()->topPage()), nullptr);
    EXPECT_EQ(Translator::instance().locale(), "ru_RU");
    // The certificate tool and the cache folder come once the root exists.
    MOLV_WAIT_UNTIL(QDir(dir.file("cache")).exists());
    EXPECT_TRUE(QDir(dir.file("openssl_v1")).exists());
    const QString text = log();
    const QStringList order = {"init log txt end",        "init binding end",          "init localization end",
                               "init readCurrentLan end", "init initSystemConfig end", "App Widget build"};
    // Starting at -1 accepts a first line at position 0. indexOf also gives -1 for a missing line,
    // which fails the strict comparison, so one check covers both presence and order.
    qsizetype at = -1;
    for (const QString& line : order) {
        const qsizetype next = text.indexOf(line);
        EXPECT_GT(next, at) << line.toStdString();
        at = next;
    }
}

TEST_F(StartUp, RefusedSettingsAreSaidOnTheConsoleInTheLogAndOnTheLoginPage) {
    test::writeFile(dir.file("settings.ini"), "[device_service]\nport=70000\n[timeouts]\ndeviceService.receive=-5\n");
    // Loaded before start(), so the refusals already exist when the entry runs and have to be kept
    // until the console, the log and the login page can show them.
    Settings::instance().load(dir.file("settings.ini"));
    auto [root, out] = start();
    QLabel* notice = startupNotice(root.get());
    ASSERT_NE(notice, nullptr);
    // isHidden() reads the label's own hidden state, so the result does not depend on whether the
    // window is on screen.
    EXPECT_FALSE(notice->isHidden());
    for (const QString& key :
         {QStringLiteral("device_service/port"), QStringLiteral("timeouts/deviceService.receive")}) {
        const QString line = QStringLiteral("settings: the value of %1 is refused").arg(key);
        EXPECT_TRUE(out.contains(line)) << out.toStdString();
        EXPECT_TRUE(log().contains(line)) << key.toStdString();
        EXPECT_TRUE(notice->text().contains(line)) << notice->text().toStdString();
    }
    EXPECT_TRUE(notice->text().startsWith(molv::tr("loginStartupNotice") + u'\n')) << notice->text().toStdString();
    EXPECT_TRUE(notice->text().contains("a whole number from 1 to 65535"));
    // The port 70000 is dropped, not clamped to 65535: the getter gives 19999.
    EXPECT_EQ(Settings::instance().deviceServicePort(), 19999);
}

TEST_F(StartUp, ASettingsFileThatCannotBeReadIsSaidOnTheLoginPage) {
    // A folder under the settings file's name makes reading fail without depending on file
    // permissions.
    ASSERT_TRUE(QDir().mkpath(dir.file("settings.ini")));
    Settings::instance().load(dir.file("settings.ini"));
    auto [root, out] = start();
    QLabel* notice = startupNotice(root.get());
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isHidden());
    EXPECT_TRUE(notice->text().contains(dir.file("settings.ini") + " is a folder")) << notice->text().toStdString();
    EXPECT_TRUE(out.contains(dir.file("settings.ini") + " is a folder")) << out.toStdString();
}

TEST_F(StartUp, ADocumentThatCannotBeReadIsNamedOnTheConsoleAndTheLoginPage) {
    QDir().mkpath(dir.file("configAll"));
    // These files hold text despite their suffix. This one is valid Base64 around JSON with an
    // empty model list; the next contains spaces, which are outside the Base64 alphabet, and is
    // the one the message must name.
    test::writeFile(dir.file("configAll/KL-420.dll"), QByteArray(R"({"ModelList": []})").toBase64());
    test::writeFile(dir.file("configAll/label_printers.dll"), "not a document");
    auto [root, out] = start();
    QLabel* notice = startupNotice(root.get());
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isHidden());
    const QString named = QStringLiteral("label_printers.dll: is not Base64 text");
    EXPECT_TRUE(notice->text().contains(named)) << notice->text().toStdString();
    EXPECT_TRUE(out.contains(named)) << out.toStdString();
    EXPECT_TRUE(log().contains(named));
}

TEST_F(StartUp, WithNothingToSayTheLoginPageShowsNoNotice) {
    auto [root, out] = start();
    QLabel* notice = startupNotice(root.get());
    ASSERT_NE(notice, nullptr);
    // The label exists even without a message, so a null check alone would not tell the two cases
    // apart.
    EXPECT_TRUE(notice->isHidden());
}

TEST_F(StartUp, ShippedFilesAreReadBesideTheProgramAndWhatItWritesGoesToTheProgramFolder) {
    // "program/dir" names a folder that holds none of what the build ships.
    QTemporaryDir written;
    // Separates the two places: the shipped data stays linked in dir, while the language file,
    // logs, cache and unpacked tool belong in this folder.
    Settings::instance().setProgramDir(written.path());
    test::writeFile(written.filePath("languageConfig.txt"), R"({"languageType":"ru_RU"})");
    std::unique_ptr<QWidget> root(main::main({}));
    EXPECT_EQ(Translator::instance().locale(), "ru_RU");
    EXPECT_NE(molv::tr("login"), "login"); // the translations were found
    // The certificate tool is unpacked from the shipped archive into the program folder.
    MOLV_WAIT_UNTIL(QDir(written.filePath("cache")).exists());
    EXPECT_TRUE(QFile::exists(written.filePath("openssl_v1/openssl.exe")));
    EXPECT_TRUE(QDir(written.filePath("logs")).exists());
    // After the language is taken over, the file is set back to "-100", the code for which App
    // leaves the locale alone, so the same choice is not applied again at the next start.
    EXPECT_EQ(test::readFile(written.filePath("languageConfig.txt")), R"({"languageType":"-100"})");
    // Nothing the entry writes may land beside the shipped files.
    for (const char* name : {"cache", "openssl_v1", "logs"}) EXPECT_FALSE(QFileInfo::exists(dir.file(name))) << name;
}

// Covers three cases: a key that was not set is not created, a path without a file becomes empty,
// and a path to an existing file is kept.
TEST_F(StartUp, AGoneAvatarIsClearedAndAnAbsentOneStaysAbsent) {
    AppPreferences::init();
    main::readAvatar();
    EXPECT_FALSE(AppPreferences::prefs().contains("User_HeadPortrait"));
    AppPreferences::setHeadPortrait(dir.file("diyImage/gone.png"));
    main::readAvatar();
    EXPECT_EQ(AppPreferences::getHeadPortrait(), QString());
    // Three letters are no image, so the check rests on the file being there and not on its
    // content.
    test::writeFile(dir.file("me.png"), "png");
    AppPreferences::setHeadPortrait(dir.file("me.png"));
    main::readAvatar();
    EXPECT_EQ(AppPreferences::getHeadPortrait(), dir.file("me.png"));
}

TEST_F(StartUp, TheHooksTellEventErrorsFromTaskErrorsAndHideAddressSecrets) {
    LogUtils::init();
    main::installErrorHooks();
    QObject receiver;
    // Thrown from the event loop, this goes to the event error hook, while the detached task below
    // goes to the other one.
    QTimer::singleShot(0, &receiver, [] { throw std::runtime_error("thrown in a timer"); });
    // Keeps the event loop running long enough for the timer to fire.
    QTest::qWait(20);
    // A QCoro task starts running when it is called and this one throws before it suspends, so the
    // log can be read straight away.
    detach(failingTask());
    const QString text = log();
    // The hooks differ in the log by one space: event errors have one after the arrow, task errors
    // two. The next check makes sure that the timer's error did not take the task form.
    EXPECT_TRUE(text.contains("globe -> thrown in a timer\n")) << text.toStdString();
    EXPECT_FALSE(text.contains("globe ->  thrown in a timer"));
    // The user name and password in the address are replaced, while the scheme, host and path stay
    // readable.
    EXPECT_TRUE(text.contains("globe ->  task failed for mysql://<hidden>@db/x\n")) << text.toStdString();
    EXPECT_FALSE(text.contains("root:pw"));
    // Each message goes on with a stack trace of the catch site.
    EXPECT_TRUE(text.contains("\n#0 "));
}
