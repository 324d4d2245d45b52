// The program's window as it starts: the application's root in a main window, logged in, with the
// settings shell open and one printer of the console's fleet connected through the simulator;
// driven as an operator drives it, clicks to the widget at the point and keys to the focused one.
#pragma once
#include "tests/app/system_setting/console_fixture.h"
#include "tests/support/wait.h"

#include "app/app.h"
#include "app/authentication/authentication_bloc.h"
#include "app/system_setting/navigation/system_parameter_navigation.h"
#include "platform/ui/screen_scale.h"

#include <QApplication>
#include <QMainWindow>
#include <QScrollArea>
#include <QTest>
#include <memory>

namespace molv::test {

class ShellWindow : public ConsoleFixture {
protected:
    // The layout does not depend on the store.
    PrismaProvider provider() const override { return PrismaProvider::sqlite; }
    // The printer connected at the start, by its fleet name, and the window's size.
    virtual const char* printer() const { return "A"; }
    virtual QSize windowSize() const { return {1280, 720}; }

    void SetUp() override {
        Settings::instance().setTimeoutMs(QStringLiteral("firstRunCheck"), 600000);
        Settings::instance().setTimeoutMs(QStringLiteral("authenticatedDelay"), 0);
        ConsoleFixture::SetUp();
        if (IsSkipped()) return;
        store.addGroup(QStringLiteral("Serial printers"), 1);
        store.addGroup(QStringLiteral("Network printers"), 2);
        store.addGroup(QStringLiteral("Found by broadcast"), 3);
        // The program's window: its root widget sets the style, the scale and the navigator.
        OverlayHost::setHost(nullptr);
        window = std::make_unique<QMainWindow>();
        root = new App(QStringLiteral("-100"));
        window->setCentralWidget(root);
        window->resize(windowSize());
        window->show();
        QApplication::setActiveWindow(window.get());
        root->authenticationBloc()->add(AuthenticationStatusChangeEvent{AuthenticationStatus::authenticated});
        MOLV_WAIT_UNTIL(shell());
        MOLV_WAIT_EQ(list().shownIds().size(), 4);
        list().tick(rows[printer()], true);
        test::await(list().connectDevice());
        MOLV_WAIT_UNTIL(shell()->state()->shownKeys().contains(QStringLiteral("printerInfo")));
        settle();
        while (navigator()->dialogCount() > 0) navigator()->pop();
    }
    void TearDown() override {
        if (window) {
            while (navigator()->dialogCount() > 0) navigator()->pop();
            window.reset();
            QCoreApplication::processEvents();
        }
        ScreenScale::instance().setWindowSize(ScreenScale::initialSize);
        // The help page starts its update check; the tests run no update service.
        errors.removeAll(QStringLiteral("the update check has no service address"));
        ConsoleFixture::TearDown();
    }

    Navigator* navigator() const { return root->view()->navigator(); }
    SystemParameterNavigation* shell() const {
        return qobject_cast<SystemParameterNavigation*>(navigator()->topPage());
    }
    // Shows the page of a menu entry; false when the menu does not offer it.
    bool showPage(const QString& key) {
        bool shown = false;
        for (const MenuMap& entry : shell()->state()->shownEntries())
            if (entry.key == key) {
                shell()->state()->onTap(entry.index);
                shown = true;
            }
        settle();
        return shown;
    }
    static void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    // Scrolls every scroll area around a widget until the widget is in view, as the operator does.
    static void reveal(QWidget* w) {
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(p)) area->ensureWidgetVisible(w);
        settle();
    }
    // A left click at a point of a widget, delivered to whatever stands there in the window.
    QWidget* click(QWidget* on, QPoint at = {}) {
        reveal(on);
        // A click into the window makes it the active one again (a toast may have been shown).
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        if (at.isNull()) at = on->rect().center();
        const QPoint inWindow = on->mapTo(window.get(), at);
        QWidget* target = window->childAt(inWindow);
        if (!target) target = window.get();
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(window.get(), inWindow));
        settle();
        return target;
    }
    // A key to the widget that has the focus, as the window system delivers it.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "no widget has the focus";
        QTest::keyClick(focus, key, modifiers);
        settle();
    }
    // Each character as a key of its own to the widget that has the focus then; QTest::keyClicks
    // knows the Latin-1 keys only.
    void type(const QString& text) {
        for (const QChar c : text) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr) << "no widget has the focus";
            if (c.unicode() < 0x80)
                QTest::keyClick(focus, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, focus, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        settle();
    }
    template <class Page>
    Page* page(const char* key) {
        EXPECT_TRUE(showPage(QLatin1String(key))) << key;
        // The page shown: one shown before may still wait for its deletion.
        for (Page* shown : window->findChildren<Page*>())
            if (shown->isVisible()) return shown;
        return nullptr;
    }

    std::unique_ptr<QMainWindow> window;
    App* root = nullptr;
};

} // namespace molv::test
