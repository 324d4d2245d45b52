/*
 * Checks the navigator as a stack of pages with a stack of dialogs above it: pushing, popping,
 * sliding, replacing, and where taps, keys and the focus go while a dialog is open. The base
 * fixture sets the transition time to 0, so that pages can be examined right after a push. A
 * second fixture builds on it with a focusable page and a dialog, and sends keys to the focused
 * widget. The last test covers the key object that points to the application's navigator.
 */
#include "platform/ui/navigator.h"

#include "platform/engine/settings.h"
#include "tests/support/test_env.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace molv;

namespace {

// The object name is what the tests recognise a page by, as the navigator hands back plain
// widgets.
QWidget* namedPage(const QString& name) {
    auto* page = new QLabel(name);
    page->setObjectName(name);
    return page;
}

struct NavigatorTest : ::testing::Test {
    test::ProgramDir dir;
    Navigator nav;
    NavigatorTest() {
        // Without this each push would slide, and a check right after it would meet a page still
        // on its way.
        Settings::instance().setTimeoutMs(QStringLiteral("navigatorTransition"), 0);
        nav.resize(800, 600);
        nav.setRouteGenerator([](const QString& name) -> Route {
            if (name == QLatin1String("login") || name == QLatin1String("system_setting"))
                return {namedPage(name), true};
            // An empty route means that the name is unknown; the navigator then shows its own page
            // for that.
            return {};
        });
        nav.show();
    }
    // At 200 x 100 the dialog leaves most of the 800 x 600 window free, which gives the tap tests
    // an outside to hit.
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
    // The last page can't be popped: the call returns false and the depth stays 1.
    EXPECT_FALSE(nav.pop());
    EXPECT_EQ(nav.depth(), 1);
}

TEST_F(NavigatorTest, UnknownNameShowsNoRoutePageExactly) {
    // Names are compared as they stand: other capitals or a trailing space make a name unknown,
    // and the message repeats it unchanged.
    for (const QString& name : {QStringLiteral("settings"), QStringLiteral("Login"), QStringLiteral("login ")}) {
        nav.pushNamed(name);
        auto* text = nav.topPage()->findChild<QLabel*>();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), QStringLiteral("No route defined for ") + name);
    }
}

TEST_F(NavigatorTest, SlideEndsWithTheNewPageOnTopAndTheOldOneKept) {
    // Overrides the fixture's 0, so that there is a slide to observe between the push and the
    // finished signal.
    Settings::instance().setTimeoutMs(QStringLiteral("navigatorTransition"), 30);
    nav.pushNamed(QStringLiteral("login"));
    // Created after the first push, so that a signal sent during that push is not taken for the
    // end of the slide under test.
    QSignalSpy finished(&nav, &Navigator::transitionFinished);
    nav.pushNamed(QStringLiteral("system_setting"));
    QWidget* entering = nav.topPage();
    EXPECT_TRUE(nav.isAnimating());
    EXPECT_GT(entering->x(), 0); // starts off to the right
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_FALSE(nav.isAnimating());
    EXPECT_EQ(entering->pos(), QPoint(0, 0));
    EXPECT_EQ(nav.depth(), 2);
    // The covered page stays on the stack but is hidden once the slide has ended.
    EXPECT_EQ(nav.pages().first()->objectName(), QStringLiteral("login"));
    EXPECT_FALSE(nav.pages().first()->isVisible());
}

// Uses no navigator fixture on purpose of the value checked: the fixture sets the transition to 0,
// while this test needs the default of 500.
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
    // The open dialog belongs to the old stack, so replacing the pages must remove it as well.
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
    // The callback must run once, and only after the dialog has left the stack, so that code
    // called from it can already open or close something else.
    nav.showDialog(d, false, [&] {
        ++closed;
        EXPECT_EQ(nav.dialogCount(), 0); // off the stack when told
    });
    EXPECT_EQ(nav.dialogCount(), 1);
    EXPECT_TRUE(d->isVisible());
    // popFrom names the widget that asks. Two pages and one dialog are open here, and only the
    // dialog goes.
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
    // The lower dialog asks, so it is closed although it isn't on top; a plain pop would take the
    // upper one.
    nav.popFrom(lower);
    ASSERT_EQ(nav.dialogCount(), 1);
    EXPECT_EQ(nav.topDialog(), upper);
}

TEST_F(NavigatorTest, OutsideTapClosesOnlyDismissibleDialogs) {
    nav.pushNamed(QStringLiteral("login"));
    for (bool dismissible : {false, true}) {
        QWidget* d = dialog(QStringLiteral("d"));
        nav.showDialog(d, dismissible);
        // The dialog's parent is the barrier around it, which receives the taps. The point (5, 5)
        // lies far outside the centred dialog.
        QWidget* barrier = d->parentWidget();
        QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(nav.dialogCount(), dismissible ? 0 : 1) << dismissible;
        // A tap on the dialog itself never closes it.
        if (nav.dialogCount()) {
            // The tap goes to the barrier at a point within the dialog's area, so it is the
            // position that has to spare the dialog.
            QTest::mouseClick(barrier, Qt::LeftButton, {}, d->geometry().center());
            EXPECT_EQ(nav.dialogCount(), 1);
            // Clears the dialog that refused to close, so that the second round starts with none.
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
    // The search goes up through the parents, so it works from a label deep in a dialog as well as
    // from a page.
    EXPECT_EQ(Navigator::of(inner), &nav);
    EXPECT_EQ(Navigator::of(nav.topPage()), &nav);
}

// A page with a button, and a dialog of two fields and a close control, driven by key events sent
// to whichever widget has the focus, as the window system sends them.
struct NavigatorKeys : NavigatorTest {
    QPushButton* behind = nullptr;
    int behindPressed = 0;
    // These pointers are set anew by each open() and belong to the dialog opened last.
    QWidget* content = nullptr;
    QLineEdit* first = nullptr;
    QLineEdit* second = nullptr;
    QPushButton* close = nullptr;

    NavigatorKeys() {
        // Every name gives the same kind of page. Its button and its field can both take the
        // focus, so a Tab that escaped from the dialog would show.
        nav.setRouteGenerator([this](const QString&) -> Route {
            auto* page = new QWidget;
            auto* layout = new QVBoxLayout(page);
            behind = new QPushButton(QStringLiteral("Log out"), page);
            layout->addWidget(behind);
            layout->addWidget(new QLineEdit(page));
            QObject::connect(behind, &QPushButton::clicked, [this] { ++behindPressed; });
            return {page, false};
        });
        nav.pushNamed(QStringLiteral("page"));
        // Qt reports a focus widget only for an active window, and press() depends on it, hence
        // the wait.
        QApplication::setActiveWindow(&nav);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&nav));
        // The focus has to rest on the page before a dialog opens, as this is the place it must
        // return to afterwards.
        behind->setFocus();
    }
    void open() {
        content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        // Qt's default Tab order is the order of creation, so first, second, close is the order
        // that the Tab test expects.
        first = new QLineEdit(content);
        second = new QLineEdit(content);
        close = new QPushButton(QStringLiteral("x"), content);
        for (QWidget* w : {static_cast<QWidget*>(first), static_cast<QWidget*>(second), static_cast<QWidget*>(close)})
            layout->addWidget(w);
        QObject::connect(close, &QPushButton::clicked, [this] { nav.closeDialog(content); });
        // Escape works through the close button's click, so the dialog is closed by the handler
        // connected above.
        Navigator::pressOnEscape(close);
        nav.showDialog(content, false);
        first->setFocus();
    }
    // The focus is looked up anew for every key. A failed ASSERT leaves only this function, not
    // the test that called it.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, modifiers);
    }
};

TEST_F(NavigatorKeys, TabAndShiftTabWalkRoundTheDialogAndNeverReachThePage) {
    open();
    // Starting from the first field, six Tabs go round the three widgets twice and end where they
    // began.
    const QList<QWidget*> forward{second, close, first, second, close, first};
    for (QWidget* expected : forward) {
        press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected);
    }
    // The last step back ends on the close button, so the Space that follows closes the dialog.
    const QList<QWidget*> backward{close, second, first, close};
    for (QWidget* expected : backward) {
        press(Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), expected);
    }
    // Space on the focused control of the dialog presses it, not the page's button.
    press(Qt::Key_Space);
    EXPECT_EQ(nav.dialogCount(), 0);
    EXPECT_EQ(behindPressed, 0);
}

TEST_F(NavigatorKeys, AKeyForThePageBehindGoesNowhereAndTheKeyboardGoesBack) {
    open();
    // The second field is chosen because the first has the focus anyway: the focus must return to
    // where it was, not to the start of the dialog.
    second->setFocus();
    QTest::keyClick(behind, Qt::Key_Space);
    EXPECT_EQ(behindPressed, 0);
    EXPECT_EQ(QApplication::focusWidget(), second);
    // Focus handed to the page while the dialog is open comes back into the dialog.
    behind->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), second);
    EXPECT_EQ(nav.dialogCount(), 1);
}

TEST_F(NavigatorKeys, EscapePressesTheCloseControlWhereverTheFocusIsAndTheFocusReturns) {
    // One round for each widget that can have the focus. Each round opens a new dialog and must
    // end with the focus on the page's button, which is also where the next round starts.
    for (int field = 0; field < 3; ++field) {
        open();
        QWidget* focus[] = {first, second, close};
        focus[field]->setFocus();
        press(Qt::Key_Escape);
        EXPECT_EQ(nav.dialogCount(), 0) << field;
        EXPECT_EQ(QApplication::focusWidget(), behind) << field;
    }
    // Without an open dialog Escape is the page's own.
    press(Qt::Key_Escape);
    EXPECT_EQ(behindPressed, 0);
}

TEST_F(NavigatorKeys, ReturnConfirmsTheDialogAndPressesAFocusedButton) {
    open();
    auto* confirm = new QPushButton(QStringLiteral("ok"), content);
    auto* notes = new QPlainTextEdit(content);
    content->layout()->addWidget(confirm);
    content->layout()->addWidget(notes);
    int confirmed = 0;
    QObject::connect(confirm, &QPushButton::clicked, [&] { ++confirmed; });
    Navigator::pressOnReturn(confirm);
    QCoreApplication::processEvents(); // the layout shows what was added to it on the next turn

    // In a field, Return and the keypad's Enter press the confirming control.
    first->setFocus();
    press(Qt::Key_Return);
    // One press of each key, so the count is 2. The keypad's Enter is a different key code and
    // carries its own modifier.
    press(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(confirmed, 2);
    // An editor of lines keeps its Return.
    notes->setFocus();
    press(Qt::Key_Return);
    EXPECT_EQ(confirmed, 2);
    // The line break in the text proves that the key reached the editor and wasn't merely
    // swallowed.
    EXPECT_EQ(notes->toPlainText(), QStringLiteral("\n"));
    // A disabled confirming control is not pressed.
    confirm->setEnabled(false);
    // The focus has to leave the editor again, since there Return would never get as far as the
    // confirming button.
    first->setFocus();
    press(Qt::Key_Return);
    EXPECT_EQ(confirmed, 2);
    // On a focused button Return presses that button: here the close control.
    close->setFocus();
    press(Qt::Key_Return);
    EXPECT_EQ(nav.dialogCount(), 0);
    EXPECT_EQ(behindPressed, 0);
}

TEST(NavigatorKeyTest, ApplicationKeyIsOneObjectAndFollowsItsNavigator) {
    NavigatorKey& key = applicationNavigatorKey();
    EXPECT_EQ(&key, &applicationNavigatorKey());
    {
        Navigator nav;
        key.attach(&nav);
        EXPECT_EQ(key.currentState(), &nav);
    }
    // The key has to notice by itself that the navigator is destroyed; nobody detaches it here,
    // and a stale pointer would show up as non-null.
    EXPECT_EQ(key.currentState(), nullptr);
}
