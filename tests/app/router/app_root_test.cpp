#include "app/app.h"
#include "tests/support/wait.h"

#include "app/authentication/authentication_bloc.h"
#include "app/authentication/current_user.h"
#include "app/login/login_page.h"
#include "app/tool/app_preferences.h"
#include "app/tool/log_utils.h"
#include "platform/core/translator.h"
#include "platform/engine/platform_services.h"
#include "platform/engine/service_registry.h"
#include "platform/engine/settings.h"
#include "platform/ui/navigator.h"
#include "tests/app/widgets/shown_text.h"
#include "tests/support/test_env.h"

#include <QLabel>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

using namespace molv;

namespace {

// Keeps the close handler it is given instead of tying it to a real window, so a test can call the
// handler itself and wait for its answer.
class FakeWindows : public WindowManagerService {
public:
    void setCloseHandler(CloseHandler handler) override { closeHandler = std::move(handler); }
    void setTitle(QString) override {}
    void focus() override {}
    void close() override {}
    CloseHandler closeHandler;
};

struct AppRoot : ::testing::Test {
    // Declared first, so it is ready before the constructor body runs and still exists while the
    // destructor body resets the log.
    test::ProgramDir dir;
    // The fixture keeps its own reference beside the registry's, which lets a test read
    // closeHandler after the App has set it.
    std::shared_ptr<FakeWindows> windows = std::make_shared<FakeWindows>();
    AppRoot() {
        Settings::instance().setTimeoutMs("navigatorTransition", 0);
        Settings::instance().setTimeoutMs("firstRunCheck", 60000);
        Settings::instance().setTimeoutMs("authenticatedDelay", 0);
        AppPreferences::init();
        LogUtils::resetForTests();
        LogUtils::init();
        test::useBuiltTranslations();
        // The language test checks whether this key appears, so a value left from before must not
        // be there.
        preferences().remove("locale");
        // Has to precede the App: tests expect the handler to be set as soon as the App is
        // constructed.
        ServiceRegistry::set<WindowManagerService>(windows);
    }
    ~AppRoot() override {
        ServiceRegistry::clear();
        Translator::instance().setLocale("en_US");
        LogUtils::resetForTests();
    }
    QString log() const { return test::readFile(LogUtils::logFilePath()); }
};

// How many pixels of the label, as the window draws it, are within a small distance of a colour.
int pixelsNear(const QImage& window, const QLabel* label, QColor colour) {
    // The label's corner is moved into window coordinates because the image covers the whole
    // window. Label units serve directly as image pixels, which holds for a device pixel ratio of
    // 1.
    const QRect area(label->mapTo(label->window(), QPoint(0, 0)), label->size());
    int count = 0;
    // QRect::bottom() and right() are the last rows and columns inside the area, hence <=. A label
    // at (10, 20) sized 30x5 covers x 10 to 39 and y 20 to 24.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = window.pixelColor(x, y);
            // The distance is the sum of the three channel differences. Against (134, 199, 255),
            // the pixel (130, 197, 250) gives 4 + 2 + 5 = 11 and counts, while (128, 196, 250)
            // gives 14 and does not.
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) <=
                12)
                ++count;
        }
    return count;
}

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
    // The first state is logged once, yet the depth above stays 1: it must not put a second login
    // page on the stack.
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
    // Still 1 after login, so the new page took the place of the login page instead of being
    // pushed over it.
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_EQ(nav->topPage()->objectName(), "systemParameterNavigation");
    // A QPointer becomes null when its widget is destroyed, so the last wait can detect the
    // deletion without touching a dead page.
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
    // A supported code is applied and stored. "-100" and the empty code change nothing. "ja"
    // counts as applied although the locale stays en_US and nothing is stored.
    for (const Case& c : {Case{"ru_RU", "ru_RU", true}, Case{"-100", "en_US", false}, Case{"", "en_US", false},
                          Case{"ja", "en_US", false}}) {
        // Both values survive the App of the previous round; without the reset, ru_RU from the
        // first case would show up in the second.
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
    // Points the device service at a local port where no answer is expected, with a short connect
    // limit, so closing must still be allowed when the service is out of reach.
    Settings::instance().setDeviceService("127.0.0.1", 1);
    Settings::instance().setTimeoutMs("http.connect", 200);
    App app("-100");
    ASSERT_TRUE(static_cast<bool>(windows->closeHandler));
    EXPECT_TRUE(test::await(windows->closeHandler()));
    EXPECT_TRUE(log().contains("监听Application is closing (Window close event)"));
}

TEST_F(AppRoot, TheMenuColumnDrawsItsOwnTextColoursInAnActiveAndAnInactiveWindowAndTheNameAsText) {
    User op;
    // Holds a tag and an entity: a label that read it as rich text would show an italic "op & co"
    // instead of these characters.
    op.userName = QStringLiteral("<i>op</i> &amp; co");
    op.type = 1;
    CurrentUser::set(op);
    App app("-100");
    app.resize(1280, 720);
    app.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app));
    app.authenticationBloc()->add(AuthenticationStatusChangeEvent{AuthenticationStatus::authenticated});
    MOLV_WAIT_UNTIL(app.view()->navigator()->topPage()->objectName() == "systemParameterNavigation");
    QCoreApplication::processEvents();
    QWidget* user = app.findChild<QWidget*>(QStringLiteral("menuRow_user"));
    ASSERT_NE(user, nullptr);
    ASSERT_FALSE(user->property("current").toBool());
    const auto texts = [](const QWidget* row) {
        QList<QLabel*> out;
        for (QLabel* l : row->findChildren<QLabel*>())
            if (!l->text().isEmpty()) out << l;
        return out;
    };
    QWidget* entry = nullptr;
    // There is no break, so the last match is kept; any visible row that is neither the user's nor
    // the current one will do.
    for (QWidget* row : app.findChildren<QWidget*>(QRegularExpression(QStringLiteral("^menuRow_"))))
        if (row != user && !row->property("current").toBool() && row->isVisible()) entry = row;
    ASSERT_NE(entry, nullptr);
    const QList<QLabel*> entryTexts = texts(entry);
    ASSERT_EQ(entryTexts.size(), 1);
    const QList<QLabel*> userTexts = texts(user);
    ASSERT_EQ(userTexts.size(), 2) << "the name and the role";
    EXPECT_TRUE(test::showsAsItStands(userTexts[0], op.userName)) << "a stored name is text, not markup";

    const QColor inactiveEntry = QColor::fromRgba(0xFF86C7FFu);
    const QColor theme = QColor::fromRgba(0xFF19549Cu);
    // A second window to take the activation away, since Qt palettes have separate active and
    // inactive colour groups. It is first shown in the second round.
    QWidget other;
    for (const bool active : {true, false}) {
        if (!active) {
            other.show();
            QApplication::setActiveWindow(&other);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        } else {
            QApplication::setActiveWindow(&app);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&app));
        }
        ASSERT_EQ(app.isActiveWindow(), active);
        const QImage window = app.grab().toImage();
        // Asking for more than 10 pixels rules out a chance match at a glyph edge; the zero below
        // shows that the text did not fall back to the theme colour.
        EXPECT_GT(pixelsNear(window, entryTexts[0], inactiveEntry), 10) << entryTexts[0]->text().toStdString();
        EXPECT_EQ(pixelsNear(window, entryTexts[0], theme), 0) << "active " << active;
        for (QLabel* text : userTexts) {
            EXPECT_GT(pixelsNear(window, text, Qt::white), 10) << text->text().toStdString();
            EXPECT_EQ(pixelsNear(window, text, theme), 0) << text->text().toStdString() << " active " << active;
        }
    }
    // The fixture's destructor does not reset the user, so it is done here to keep the name out of
    // later tests.
    CurrentUser::clearForTests();
}
