#include "runner/engine_window.h"

#include "platform/engine/app_loader.h"
#include "platform/engine/detach.h"
#include "platform/engine/settings.h"
#include "runner/installer_services.h"
#include "runner/platform_plugins.h"
#include "runner/service_channel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QWindow>
#include <cstdio>

namespace molv {

namespace {

// Carries the app's answer to the close notification, also when it comes before anyone listens.
class CloseAnswer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool given = false;
    bool mayClose = true;
    void give(bool value) {
        given = true;
        mayClose = value;
        emit answered();
    }
signals:
    void answered();
};

QCoro::Task<void> askCloseHandler(WindowManagerService::CloseHandler handler, QPointer<CloseAnswer> answer) {
    bool mayClose = true;
    try {
        mayClose = co_await handler();
    } catch (...) {
        // A failing handler must not keep the window from closing.
        mayClose = true;
        if (answer) answer->give(mayClose);
        throw;
    }
    if (answer) answer->give(mayClose);
}

} // namespace

EngineWindow::EngineWindow(Project project, QWidget* parent) : QMainWindow(parent), project_(std::move(project)) {}

EngineWindow::~EngineWindow() {
    // The content belongs to app code: destroy it while the window still exists around it.
    delete takeCentralWidget();
}

bool EngineWindow::CreateVisibleWindow(const QString& title, QPoint origin, QSize size) {
    setWindowTitle(title);
    // Qt scales logical geometry by the monitor's DPI itself (1280 x 720 at 96 DPI becomes
    // 1600 x 900 at 120 DPI): these values go in unscaled.
    move(origin);
    resize(size);

    // The app's entry may use the services at once, so they come first.
    RegisterAllPlugins(this);
    RegisterInstallerServices();
    SetUpServiceChannel();

    const QString modulePath = QDir(project_.dataFolder).absoluteFilePath(QStringLiteral("app.so"));
    const AppLoadResult loaded = loadApp(modulePath, project_.arguments);
    if (!loaded.root) {
        std::fprintf(stderr, "molv_console: %s\n", loaded.error.toLocal8Bit().constData());
        return false;
    }
    AttachChildView(loaded.root);
    show();
    // The window's 1280 x 720 is its outer size: once the frame is known, the content shrinks by it.
    setOuterSize(size);
    return true;
}

void EngineWindow::AttachChildView(QWidget* view) {
    delete takeCentralWidget();
    setCentralWidget(view);
    view->setFocus();
}

void EngineWindow::setOuterSize(QSize size) {
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    resize(size.shrunkBy(frame));
}

void EngineWindow::setCloseHandler(WindowManagerService::CloseHandler handler) {
    closeHandler_ = std::move(handler);
}

void EngineWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && centralWidget() &&
        !centralWidget()->isAncestorOf(QApplication::focusWidget()))
        centralWidget()->setFocus();
}

void EngineWindow::closeEvent(QCloseEvent* event) {
    if (!closeHandler_ || closeConfirmed_) {
        QMainWindow::closeEvent(event);
        return;
    }
    event->ignore();
    if (closing_) return;
    closing_ = true;
    detach(runCloseExchange());
}

QCoro::Task<void> EngineWindow::runCloseExchange() {
    QPointer<EngineWindow> self(this);
    // The app's handler sends its close requests without waiting for them; the loop must go on
    // long enough for them to leave the process, but never hold the exit up for long.
    const int bound = Settings::instance().timeoutMs(QStringLiteral("runner_close_linger"), 500);
    QElapsedTimer elapsed;
    elapsed.start();
    auto* answer = new CloseAnswer(this);
    detach(askCloseHandler(closeHandler_, answer));
    if (!answer->given) co_await qCoro(answer, &CloseAnswer::answered, std::chrono::milliseconds(bound));
    if (!self) co_return;
    const bool mayClose = !answer->given || answer->mayClose;
    answer->deleteLater();
    if (!mayClose) {
        closing_ = false;
        co_return;
    }
    const qint64 rest = bound - elapsed.elapsed();
    if (rest > 0) co_await QCoro::sleepFor(std::chrono::milliseconds(rest));
    if (!self) co_return;
    closeConfirmed_ = true;
    close();
}

} // namespace molv

#include "engine_window.moc"
