#include "app/app.h"
#include "tests/support/wait.h"

#include "app/authentication/authentication_bloc.h"
#include "app/login/login_page.h"
#include "app/tool/app_preferences.h"
#include "app/tool/log_utils.h"
#include "platform/engine/platform_services.h"
#include "platform/engine/service_registry.h"
#include "platform/engine/settings.h"
#include "platform/ui/navigator.h"
#include "platform/ui/translator.h"
#include "tests/support/test_env.h"

#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

using namespace molv;

namespace {

class FakeWindows : public WindowManagerService {
public:
    void setCloseHandler(CloseHandler handler) override { closeHandler = std::move(handler); }
    void setTitle(QString) override {}
    void focus() override {}
    void close() override {}
    CloseHandler closeHandler;
};

struct AppRoot : ::testing::Test {
    test::ProgramDir dir;
    std::shared_ptr<FakeWindows> windows = std::make_shared<FakeWindows>();
    AppRoot() {
        Settings::instance().setTimeoutMs("navigatorTransition", 0);
        Settings::instance().setTimeoutMs("firstRunCheck", 60000);
        Settings::instance().setTimeoutMs("authenticatedDelay", 0);
        AppPreferences::init();
        LogUtils::resetForTests();
        LogUtils::init();
        test::useBuiltTranslations();
        preferences().remove("locale");
        ServiceRegistry::set<WindowManagerService>(windows);
    }
    ~AppRoot() override {
        ServiceRegistry::clear();
        Translator::instance().setLocale("en_US");
        LogUtils::resetForTests();
    }
    QString log() const { return test::readFile(LogUtils::logFilePath()); }
};

} // namespace

TEST_F(AppRoot, StartsOnTheLoginPageAndTheFirstStateMovesNothing) {
    App app("-100");
    app.resize(1280, 720);
    app.show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    Navigator* nav = app.view()->navigator();
    ASSERT_EQ(nav->depth(), 1);
    EXPECT_NE(qobject_cast<LoginPage*>(nav->topPage()), nullptr);
    EXPECT_EQ(log().count("sate: "), 1);
    EXPECT_TRUE(log().contains("sate: AuthenticationStatus.unauthenticated"));
    EXPECT_TRUE(log().contains("App Widget build"));
    EXPECT_TRUE(static_cast<bool>(windows->closeHandler));
}

TEST_F(AppRoot, LaterStatusesReplaceTheStack) {
    App app("-100");
    app.resize(1280, 720);
    QCoreApplication::processEvents();
    Navigator* nav = app.view()->navigator();
    app.authenticationBloc()->add(AuthenticationStatusChangeEvent{AuthenticationStatus::authenticated});
    MOLV_WAIT_UNTIL(app.authenticationBloc()->state().status == AuthenticationStatus::authenticated);
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_EQ(nav->topPage()->objectName(), "systemParameterNavigation");
    QPointer<QWidget> settings = nav->topPage();

    app.authenticationBloc()->add(AuthenticationLogoutEvent{});
    MOLV_WAIT_UNTIL(app.authenticationBloc()->state().status == AuthenticationStatus::unauthenticated);
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_NE(qobject_cast<LoginPage*>(nav->topPage()), nullptr);
    // The page that was replaced is gone once the loop has run, not just hidden below.
    MOLV_WAIT_UNTIL(settings.isNull());
}

TEST_F(AppRoot, TheLanguageFileCodeIsAppliedOnce) {
    struct Case {
        QString code;
        QString locale;
        bool stored;
    };
    for (const Case& c : {Case{"ru_RU", "ru_RU", true}, Case{"-100", "en_US", false}, Case{"", "en_US", false},
                          Case{"ja", "en_US", false}}) {
        Translator::instance().setLocale("en_US");
        preferences().remove("locale");
        App app(c.code);
        EXPECT_EQ(Translator::instance().locale(), c.locale) << c.code.toStdString();
        EXPECT_EQ(preferences().contains("locale"), c.stored) << c.code.toStdString();
        EXPECT_EQ(app.view()->languageApplied(), c.stored || c.code == "ja") << c.code.toStdString();
        if (c.stored) {
            EXPECT_EQ(preferences().value("locale").toString(), c.locale);
        }
    }
}

TEST_F(AppRoot, TheSizeLineShowsLogicalPixelsWithAFraction) {
    EXPECT_EQ(AppView::sizeLine(QSize(1280, 720)), "width: 1280.0 height: 720.0s");
    EXPECT_EQ(AppView::sizeLine(QSize(1920, 1080)), "width: 1920.0 height: 1080.0s");
}

TEST_F(AppRoot, TheWindowMayCloseEvenWithoutTheDeviceService) {
    Settings::instance().setDeviceService("127.0.0.1", 1);
    Settings::instance().setTimeoutMs("http.connect", 200);
    App app("-100");
    ASSERT_TRUE(static_cast<bool>(windows->closeHandler));
    EXPECT_TRUE(test::await(windows->closeHandler()));
    EXPECT_TRUE(log().contains("监听Application is closing (Window close event)"));
}
