#include "platform/ui/navigator.h"

#include "platform/engine/settings.h"
#include "tests/support/test_env.h"

#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace molv;

namespace {

QWidget* namedPage(const QString& name) {
    auto* page = new QLabel(name);
    page->setObjectName(name);
    return page;
}

struct NavigatorTest : ::testing::Test {
    test::ProgramDir dir;
    Navigator nav;
    NavigatorTest() {
        Settings::instance().setTimeoutMs(QStringLiteral("navigatorTransition"), 0);
        nav.resize(800, 600);
        nav.setRouteGenerator([](const QString& name) -> Route {
            if (name == QLatin1String("login") || name == QLatin1String("system_setting"))
                return {namedPage(name), true};
            return {};
        });
        nav.show();
    }
    QWidget* dialog(const QString& name) {
        auto* d = new QLabel(name);
        d->setObjectName(name);
        d->setFixedSize(200, 100);
        return d;
    }
};

} // namespace

TEST_F(NavigatorTest, PushAndPopKeepTheFirstPage) {
    nav.pushNamed(QStringLiteral("login"));
    nav.pushNamed(QStringLiteral("system_setting"));
    ASSERT_EQ(nav.depth(), 2);
    EXPECT_EQ(nav.topPage()->objectName(), QStringLiteral("system_setting"));
    EXPECT_TRUE(nav.pop());
    EXPECT_EQ(nav.topPage()->objectName(), QStringLiteral("login"));
    EXPECT_TRUE(nav.topPage()->isVisible());
    EXPECT_FALSE(nav.pop());
    EXPECT_EQ(nav.depth(), 1);
}

TEST_F(NavigatorTest, UnknownNameShowsNoRoutePageExactly) {
    for (const QString& name : {QStringLiteral("settings"), QStringLiteral("Login"), QStringLiteral("login ")}) {
        nav.pushNamed(name);
        auto* text = nav.topPage()->findChild<QLabel*>();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), QStringLiteral("No route defined for ") + name);
    }
}

TEST_F(NavigatorTest, SlideEndsWithTheNewPageOnTopAndTheOldOneKept) {
    Settings::instance().setTimeoutMs(QStringLiteral("navigatorTransition"), 30);
    nav.pushNamed(QStringLiteral("login"));
    QSignalSpy finished(&nav, &Navigator::transitionFinished);
    nav.pushNamed(QStringLiteral("system_setting"));
    QWidget* entering = nav.topPage();
    EXPECT_TRUE(nav.isAnimating());
    EXPECT_GT(entering->x(), 0); // starts off to the right
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_FALSE(nav.isAnimating());
    EXPECT_EQ(entering->pos(), QPoint(0, 0));
    EXPECT_EQ(nav.depth(), 2);
    EXPECT_EQ(nav.pages().first()->objectName(), QStringLiteral("login"));
    EXPECT_FALSE(nav.pages().first()->isVisible());
}

TEST(NavigatorCurve, IsTheStandardEaseCurveOf500ms) {
    test::ProgramDir dir;
    EXPECT_EQ(Navigator::slideDurationMs(), 500);
    const QEasingCurve c = Navigator::slideCurve();
    EXPECT_DOUBLE_EQ(c.valueForProgress(0.0), 0.0);
    EXPECT_DOUBLE_EQ(c.valueForProgress(1.0), 1.0);
    // cubic (0.4, 0, 0.2, 1) is well past half way at half time, and monotone.
    EXPECT_NEAR(c.valueForProgress(0.5), 0.77, 0.03);
    EXPECT_LT(c.valueForProgress(0.2), c.valueForProgress(0.3));
}

TEST_F(NavigatorTest, ReplaceStackDropsPagesAndDialogs) {
    nav.pushNamed(QStringLiteral("login"));
    nav.pushNamed(QStringLiteral("system_setting"));
    nav.showDialog(dialog(QStringLiteral("d")), true);
    nav.replaceStack({QStringLiteral("login")});
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_EQ(nav.dialogCount(), 0);
    EXPECT_EQ(nav.topPage()->objectName(), QStringLiteral("login"));
}

TEST_F(NavigatorTest, ShowDialogReturnsAtOnceAndPopClosesTheDialogNotThePage) {
    nav.pushNamed(QStringLiteral("login"));
    nav.pushNamed(QStringLiteral("system_setting"));
    int closed = 0;
    QWidget* d = dialog(QStringLiteral("d"));
    nav.showDialog(d, false, [&] {
        ++closed;
        EXPECT_EQ(nav.dialogCount(), 0); // off the stack when told
    });
    EXPECT_EQ(nav.dialogCount(), 1);
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(nav.popFrom(d));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(nav.depth(), 2);
    // A second pop from the dialog that is gone leaves the pages alone.
    EXPECT_FALSE(nav.popFrom(d));
    EXPECT_EQ(nav.depth(), 2);
}

TEST_F(NavigatorTest, PopFromALowerDialogClosesThatDialog) {
    nav.pushNamed(QStringLiteral("login"));
    QWidget* lower = dialog(QStringLiteral("lower"));
    QWidget* upper = dialog(QStringLiteral("upper"));
    nav.showDialog(lower, false);
    nav.showDialog(upper, false);
    nav.popFrom(lower);
    ASSERT_EQ(nav.dialogCount(), 1);
    EXPECT_EQ(nav.topDialog(), upper);
}

TEST_F(NavigatorTest, OutsideTapClosesOnlyDismissibleDialogs) {
    nav.pushNamed(QStringLiteral("login"));
    for (bool dismissible : {false, true}) {
        QWidget* d = dialog(QStringLiteral("d"));
        nav.showDialog(d, dismissible);
        QWidget* barrier = d->parentWidget();
        QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(nav.dialogCount(), dismissible ? 0 : 1) << dismissible;
        // A tap on the dialog itself never closes it.
        if (nav.dialogCount()) {
            QTest::mouseClick(barrier, Qt::LeftButton, {}, d->geometry().center());
            EXPECT_EQ(nav.dialogCount(), 1);
            nav.pop();
        }
    }
}

TEST_F(NavigatorTest, DialogIsCentredAndNearestNavigatorIsFound) {
    nav.pushNamed(QStringLiteral("login"));
    QWidget* d = dialog(QStringLiteral("d"));
    auto* inner = new QLabel(d);
    nav.showDialog(d, false);
    EXPECT_EQ(d->geometry().center(), nav.rect().center());
    EXPECT_EQ(Navigator::of(inner), &nav);
    EXPECT_EQ(Navigator::of(nav.topPage()), &nav);
}

TEST(NavigatorKeyTest, ApplicationKeyIsOneObjectAndFollowsItsNavigator) {
    NavigatorKey& key = applicationNavigatorKey();
    EXPECT_EQ(&key, &applicationNavigatorKey());
    {
        Navigator nav;
        key.attach(&nav);
        EXPECT_EQ(key.currentState(), &nav);
    }
    EXPECT_EQ(key.currentState(), nullptr);
}
