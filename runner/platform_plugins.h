// The real platform services of the runner, registered for the app in a fixed order.
#pragma once
#include "platform/engine/platform_services.h"

#include <QPointer>
#include <string>
#include <vector>

namespace molv {

class EngineWindow;

class QtWindowSizing : public WindowSizingService {
public:
    explicit QtWindowSizing(EngineWindow* window) : window_(window) {}
    QSize windowSize() const override;
    void setWindowSize(QSize size) override;
    void setMinWindowSize(QSize size) override;

private:
    QPointer<EngineWindow> window_;
};

// Open and save dialogs opened without a nested event loop: the caller's coroutine waits for the
// dialog's finished signal.
class QtFileDialogs : public FileDialogService {
public:
    explicit QtFileDialogs(QWidget* parent) : parent_(parent) {}
    QCoro::Task<QStringList> openFiles(QStringList extensions, bool multiple) override;
    QCoro::Task<QString> saveFile(QString suggestedName, QStringList extensions) override;
    // "Files (*.pem *.pfx)" for {"pem", "pfx"}; every file for none.
    static QString nameFilter(const QStringList& extensions);

private:
    QPointer<QWidget> parent_;
};

class LibSerialPorts : public SerialPortService {
public:
    explicit LibSerialPorts(QStringList simulated = {}) : simulated_(std::move(simulated)) {}
    // The system's ports, then the simulated ones it lacks.
    QStringList portNames() const override;
    // The names of "--sim-serial-ports=COM3,COM4": the serial printers of the device-service
    // simulator, which no system lists.
    static QStringList simulatedPorts(const QStringList& arguments);

private:
    QStringList simulated_;
};

class QtScreenInfo : public ScreenInfoService {
public:
    QList<ScreenInfo> screens() const override;
    ScreenInfo primaryScreen() const override;
};

class QtUrlLauncher : public UrlLauncherService {
public:
    bool launchUrl(QUrl url) override;
};

class QtWindowManager : public WindowManagerService {
public:
    explicit QtWindowManager(EngineWindow* window) : window_(window) {}
    void setCloseHandler(CloseHandler handler) override;
    void setTitle(QString title) override;
    void focus() override;
    void close() override;

private:
    QPointer<EngineWindow> window_;
};

// Registers the six services in this order: window sizing, file selection, serial ports, screen
// information, URL launching, window management. Returns their names in that order.
std::vector<std::string> RegisterAllPlugins(EngineWindow* window);

} // namespace molv
