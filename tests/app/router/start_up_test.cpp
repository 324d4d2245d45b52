// The application's entry: its order around the root, the start locale, the avatar check, the hooks.
#include "app/main.h"
#include "tests/support/wait.h"

#include "app/app.h"
#include "app/login/login_page.h"
#include "app/tool/app_preferences.h"
#include "app/tool/log_utils.h"
#include "platform/engine/detach.h"
#include "platform/engine/error_hook.h"
#include "platform/engine/settings.h"
#include "platform/ui/navigator.h"
#include "platform/ui/translator.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

using namespace molv;

namespace {

struct StartUp : ::testing::Test {
    test::ProgramDir dir;
    StartUp() {
        Settings::instance().setTimeoutMs("navigatorTransition", 0);
        Settings::instance().setTimeoutMs("firstRunCheck", 600000);
        LogUtils::resetForTests();
        // The data folder beside the program is the build's.
        QFile::link(QStringLiteral(MOLV_TEST_DATA_DIR), dir.file("data"));
    }
    ~StartUp() override {
        setErrorHandler({});
        setEventErrorHandler({});
        Translator::instance().setLocale("en_US");
        LogUtils::resetForTests();
    }
    QString log() const { return test::readFile(LogUtils::logFilePath()); }
};

QCoro::Task<void> failingTask() {
    throw std::runtime_error("task failed for mysql://root:pw@db/x");
    co_return;
}

} // namespace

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
    qsizetype at = -1;
    for (const QString& line : order) {
        const qsizetype next = text.indexOf(line);
        EXPECT_GT(next, at) << line.toStdString();
        at = next;
    }
}

TEST_F(StartUp, AGoneAvatarIsClearedAndAnAbsentOneStaysAbsent) {
    AppPreferences::init();
    main::readAvatar();
    EXPECT_FALSE(AppPreferences::prefs().contains("User_HeadPortrait"));
    AppPreferences::setHeadPortrait(dir.file("diyImage/gone.png"));
    main::readAvatar();
    EXPECT_EQ(AppPreferences::getHeadPortrait(), QString());
    test::writeFile(dir.file("me.png"), "png");
    AppPreferences::setHeadPortrait(dir.file("me.png"));
    main::readAvatar();
    EXPECT_EQ(AppPreferences::getHeadPortrait(), dir.file("me.png"));
}

TEST_F(StartUp, TheHooksTellEventErrorsFromTaskErrorsAndHideAddressSecrets) {
    LogUtils::init();
    main::installErrorHooks();
    QObject receiver;
    QTimer::singleShot(0, &receiver, [] { throw std::runtime_error("thrown in a timer"); });
    QTest::qWait(20);
    detach(failingTask());
    const QString text = log();
    EXPECT_TRUE(text.contains("globe -> thrown in a timer\n")) << text.toStdString();
    EXPECT_FALSE(text.contains("globe ->  thrown in a timer"));
    EXPECT_TRUE(text.contains("globe ->  task failed for mysql://<hidden>@db/x\n")) << text.toStdString();
    EXPECT_FALSE(text.contains("root:pw"));
    // Each message goes on with a stack trace of the catch site.
    EXPECT_TRUE(text.contains("\n#0 "));
}
