// The program's window as it starts: the application's root in a main window, logged in, with the
// settings shell open and one printer of the console's fleet connected through the simulator.
#pragma once
#include "tests/app/system_setting/console_fixture.h"
#include "tests/support/wait.h"

#include "app/app.h"
#include "app/authentication/authentication_bloc.h"
#include "app/system_setting/navigation/system_parameter_navigation.h"
#include "platform/ui/screen_scale.h"

#include <QApplication>
#include <QMainWindow>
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

    std::unique_ptr<QMainWindow> window;
    App* root = nullptr;
};

} // namespace molv::test
