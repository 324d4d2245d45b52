// The main window in-process: the services it registers, its content, and the bounded exchange
// with the app before it closes.
#include "platform/engine/platform_services.h"
#include "platform/engine/service_registry.h"
#include "platform/engine/settings.h"
#include "runner/engine_window.h"
#include "runner/platform_plugins.h"
#include "tests/support/test_env.h"

#include <QCoroTimer>
#include <QTest>
#include <gtest/gtest.h>

using namespace molv;

namespace {

// Shared by the handlers below, which are passed as plain functions and have no state of their
// own. SetUp resets it for each test.
int closeAsked = 0;

QCoro::Task<bool> allowClose() {
    ++closeAsked;
    co_return true;
}
QCoro::Task<bool> refuseClose() {
    ++closeAsked;
    co_return false;
}
// The app's answer that does not come while the test runs; the test's end lets it come, so that no
// waiting handler outlives the program.
QTimer& answerGate() {
    // Built on the first call, not during static initialisation, when Qt's application object may
    // not exist yet.
    static QTimer gate;
    return gate;
}
QCoro::Task<bool> neverAnswer() {
    ++closeAsked;
    // Single shot, so that the timer becomes inactive once it has fired; TearDown waits for
    // exactly that.
    answerGate().setSingleShot(true);
    answerGate().start(std::chrono::seconds(30));
    co_await &answerGate();
    co_return true;
}

class EngineWindowTest : public testing::Test {
protected:
    void SetUp() override {
        closeAsked = 0;
        // Keeps the stay after an allowed close short. The 150 ms waits below are three times as
        // long, enough to notice a window that closes although it was refused.
        Settings::instance().setTimeoutMs("runner_close_linger", 50);
        window_.AttachChildView(new QWidget);
        window_.show();
    }
    void TearDown() override {
        // Restarting the pending timer at 0 and running the event loop lets the waiting handler
        // finish while the window still exists, since members are destroyed only after TearDown.
        if (answerGate().isActive()) {
            answerGate().start(0);
            EXPECT_TRUE(QTest::qWaitFor([] { return !answerGate().isActive(); }, 1000));
        }
        // The registry is global, and services registered with this window must not stay reachable
        // once it is gone.
        ServiceRegistry::clear();
    }
    // Runs the event loop until the window is hidden, and returns false if that takes longer than
    // the given time.
    bool closesWithin(int ms) {
        return QTest::qWaitFor([this] { return !window_.isVisible(); }, ms);
    }
    test::ProgramDir dir_;
    EngineWindow window_{Project{}};
};

} // namespace

TEST_F(EngineWindowTest, RegistersTheSixServicesInOrderAndTheyCanBeReplaced) {
    const std::vector<std::string> expected = {"desktop_window", "file_selector", "serial_ports",
                                               "screen_info",    "url_launcher",  "window_manager"};
    EXPECT_EQ(RegisterAllPlugins(&window_), expected);
    // The cast gives null both when nothing is registered and when another implementation is, so
    // each line checks presence and type together.
    EXPECT_NE(std::dynamic_pointer_cast<QtWindowSizing>(ServiceRegistry::get<WindowSizingService>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<QtFileDialogs>(ServiceRegistry::get<FileDialogService>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<LibSerialPorts>(ServiceRegistry::get<SerialPortService>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<QtScreenInfo>(ServiceRegistry::get<ScreenInfoService>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<QtUrlLauncher>(ServiceRegistry::get<UrlLauncherService>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<QtWindowManager>(ServiceRegistry::get<WindowManagerService>()), nullptr);

    class FakePorts : public SerialPortService {
        QStringList portNames() const override { return {"COM7"}; }
    };
    // Setting a service again replaces the earlier one, which lets a test put a fake in place of
    // real ports.
    ServiceRegistry::set<SerialPortService>(std::make_shared<FakePorts>());
    EXPECT_EQ(ServiceRegistry::get<SerialPortService>()->portNames(), QStringList{"COM7"});
}

TEST_F(EngineWindowTest, ClosesAtOnceWithoutACloseHandler) {
    // With no handler there is nothing to wait for, so the window is hidden by the time close()
    // returns, without the event loop running.
    window_.close();
    EXPECT_FALSE(window_.isVisible());
}

TEST_F(EngineWindowTest, AsksTheAppBeforeClosingAndLingersBriefly) {
    RegisterAllPlugins(&window_);
    // The handler is set through the service here, which shows that it reaches the same window
    // that the other tests address directly.
    ServiceRegistry::get<WindowManagerService>()->setCloseHandler(&allowClose);
    window_.close();
    // The loop runs on so that the app's close requests can leave before the window goes.
    EXPECT_TRUE(window_.isVisible());
    EXPECT_TRUE(closesWithin(5000));
    EXPECT_EQ(closeAsked, 1);
}

TEST_F(EngineWindowTest, StaysOpenWhenTheAppRefuses) {
    window_.setCloseHandler(&refuseClose);
    window_.close();
    QTest::qWait(150);
    EXPECT_TRUE(window_.isVisible());
    // A later close asks again.
    window_.close();
    QTest::qWait(150);
    EXPECT_EQ(closeAsked, 2);
}

// The answer would take 30 s but the window must be gone within 5 s, so it is the window's own
// limit that ends the wait.
TEST_F(EngineWindowTest, AnAppThatNeverAnswersHoldsTheCloseOnlyForTheBound) {
    window_.setCloseHandler(&neverAnswer);
    window_.close();
    window_.close(); // a second close while the first waits asks nothing more
    EXPECT_TRUE(closesWithin(5000));
    EXPECT_EQ(closeAsked, 1);
}

TEST(QtFileDialogs, BuildsTheNameFilterFromExtensions) {
    EXPECT_EQ(QtFileDialogs::nameFilter({"pem", "pfx"}), "Files (*.pem *.pfx)");
    // With no extensions the filter must match every file; an empty pattern list would match none.
    EXPECT_EQ(QtFileDialogs::nameFilter({}), "* (*)");
}

// The names are trimmed and repeats dropped, so "COM3, COM7,COM3" gives two ports. Other arguments
// and an empty value add nothing, and the form without "=" is not recognised.
TEST(LibSerialPorts, AddsTheSimulatedFleetsPortsNamedOnTheCommandLine) {
    EXPECT_EQ(
        LibSerialPorts::simulatedPorts({"--sim-scale", "--sim-serial-ports=COM3, COM7,COM3", "--sim-serial-ports="}),
        QStringList({"COM3", "COM7"}));
    EXPECT_TRUE(LibSerialPorts::simulatedPorts({"--sim-serial-ports", "COM3"}).isEmpty());
    // The machine may have real ports of its own, so the test checks only that COM3 appears once
    // and comes last.
    const QStringList names = LibSerialPorts({"COM3"}).portNames();
    EXPECT_EQ(names.count("COM3"), 1);
    EXPECT_EQ(names.last(), "COM3");
}
