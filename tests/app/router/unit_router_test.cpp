/*
 * Checks how route names turn into pages, first by asking generateRoute directly, then through a
 * Navigator, which shows the fallback page, and last with a replaced page factory. A route carries
 * a raw page pointer and a slide flag, and the tests that call generateRoute themselves put the
 * page into a unique_ptr. The fixture sets up preferences and translations before a page is built.
 */
#include "app/router/unit_router.h"

#include "app/login/login_page.h"
#include "app/system_setting/navigation/system_parameter_navigation.h"
#include "app/tool/app_preferences.h"
#include "tests/support/test_env.h"

#include <QLabel>
#include <gtest/gtest.h>
#include <memory>

using namespace molv;

namespace {

struct RouterTest : ::testing::Test {
    test::ProgramDir dir;
    RouterTest() {
        AppPreferences::init();
        test::useBuiltTranslations();
    }
};

} // namespace

TEST_F(RouterTest, TheRouteTableNamesThreePagesExactly) {
    struct Case {
        QString name;
        const char* objectName; // null: no page of the table
    };
    // Names are matched exactly: another case, a leading space or a trailing slash already makes a
    // name unknown, and an unknown name gives a null page instead of a substitute.
    const std::vector<Case> cases = {
        {"login", "loginPage"},
        {"system_setting", "systemParameterNavigation"},
        {"home_shop", "homePage"},
        {"Login", nullptr},
        {" login", nullptr},
        {"settings", nullptr},
        {"", nullptr},
        {"system_setting/", nullptr},
    };
    for (const auto& c : cases) {
        const Route route = UnitRouter::generateRoute(c.name);
        // Takes the page over before the checks, so a failed ASSERT, which returns at once, still
        // frees it.
        std::unique_ptr<QWidget> page(route.page);
        if (!c.objectName) {
            EXPECT_EQ(route.page, nullptr) << c.name.toStdString();
            continue;
        }
        ASSERT_NE(route.page, nullptr) << c.name.toStdString();
        EXPECT_EQ(page->objectName(), QString::fromLatin1(c.objectName)) << c.name.toStdString();
        EXPECT_TRUE(route.slide) << c.name.toStdString();
    }
}

TEST_F(RouterTest, TheSettingsRouteShowsTheShellOnTheDeviceList) {
    std::unique_ptr<QWidget> settings(UnitRouter::generateRoute("system_setting").page);
    auto* shell = qobject_cast<SystemParameterNavigation*>(settings.get());
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->pageArea()->page(), 0);
    EXPECT_EQ(shell->pageArea()->pageWidget(0)->objectName(), "deviceList");
}

TEST_F(RouterTest, AnUnknownRouteShowsTheFallbackPageWithThePlainTransition) {
    Navigator nav;
    nav.resize(800, 600);
    nav.setRouteGenerator(&UnitRouter::generateRoute);
    nav.pushNamed("login");
    nav.pushNamed("settings");
    // Asked straight after the push, before the event loop could have finished a slide.
    EXPECT_FALSE(nav.isAnimating());
    ASSERT_EQ(nav.depth(), 2);
    const auto* label = nav.topPage()->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "No route defined for settings");
}

TEST_F(RouterTest, AFactoryTakesTheRoutesPlaceAndCanBeUndone) {
    UnitRouter::setPageFactory("system_setting", [] {
        auto* w = new QWidget;
        w->setObjectName("settingsShell");
        return w;
    });
    std::unique_ptr<QWidget> swapped(UnitRouter::generateRoute("system_setting").page);
    EXPECT_EQ(swapped->objectName(), "settingsShell");
    // An empty function removes the factory. The factory is set by a static call, so it would
    // otherwise outlast this test's objects.
    UnitRouter::setPageFactory("system_setting", {});
    std::unique_ptr<QWidget> back(UnitRouter::generateRoute("system_setting").page);
    EXPECT_EQ(back->objectName(), "systemParameterNavigation");
}
