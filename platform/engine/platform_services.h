// Interfaces of the platform services that the app reaches through the service registry.
// The runner registers the real ones; tests register fakes.
#pragma once
#include <QCoroTask>
#include <QList>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

namespace molv {

// Desktop window sizing: the main window's outer size in logical pixels.
class WindowSizingService {
public:
    static constexpr const char* serviceName = "desktop_window";
    virtual ~WindowSizingService() = default;
    virtual QSize windowSize() const = 0;
    virtual void setWindowSize(QSize size) = 0;
    virtual void setMinWindowSize(QSize size) = 0;
};

class FileDialogService {
public:
    static constexpr const char* serviceName = "file_selector";
    virtual ~FileDialogService() = default;
    // The chosen paths (empty when cancelled); extensions without dots, none means any file.
    virtual QCoro::Task<QStringList> openFiles(QStringList extensions, bool multiple) = 0;
    virtual QCoro::Task<QString> saveFile(QString suggestedName, QStringList extensions) = 0;
};

// The computer's serial port names (the add-printer dialog's port list).
class SerialPortService {
public:
    static constexpr const char* serviceName = "serial_ports";
    virtual ~SerialPortService() = default;
    // Empty when the listing fails.
    virtual QStringList portNames() const = 0;
};

struct ScreenInfo {
    QString name;
    QRect geometry; // logical pixels
    QRect availableGeometry; // without task bars and docks
    qreal devicePixelRatio = 1.0;
    bool primary = false;
};

class ScreenInfoService {
public:
    static constexpr const char* serviceName = "screen_info";
    virtual ~ScreenInfoService() = default;
    virtual QList<ScreenInfo> screens() const = 0;
    virtual ScreenInfo primaryScreen() const = 0;
};

class UrlLauncherService {
public:
    static constexpr const char* serviceName = "url_launcher";
    virtual ~UrlLauncherService() = default;
    // Opens the address with the program the system chooses; false when none could.
    virtual bool launchUrl(QUrl url) = 0;
};

// Window management of the main window, with the notification before it closes.
class WindowManagerService {
public:
    static constexpr const char* serviceName = "window_manager";
    // Answers whether the window may close. Make it a plain function or a non-capturing lambda that
    // calls a coroutine: a capturing lambda coroutine would lose its captures.
    using CloseHandler = std::function<QCoro::Task<bool>()>;
    virtual ~WindowManagerService() = default;
    // Asks to be told before the main window closes; an empty handler stops the notification.
    virtual void setCloseHandler(CloseHandler handler) = 0;
    virtual void setTitle(QString title) = 0;
    virtual void focus() = 0;
    virtual void close() = 0;
};

// The name of the Wi-Fi network the computer is connected to; none when it is on none.
class WifiNameService {
public:
    static constexpr const char* serviceName = "wifi_name";
    virtual ~WifiNameService() = default;
    virtual QCoro::Task<std::optional<QString>> wifiName() = 0;
};

// The operating system's verdict on a program's digital signature.
struct SignatureCheck {
    bool valid = false;
    QString signer; // the signing certificate's subject common name; empty when not valid
    QString reason; // why not valid, for the logs
};

// Verifies a downloaded program's digital signature. The real service keeps the file open without
// write sharing from the check until the installer launch starts it, so the checked bytes are the
// started ones.
class SignatureCheckService {
public:
    static constexpr const char* serviceName = "signature_check";
    virtual ~SignatureCheckService() = default;
    // Runs off the UI thread within a time limit.
    virtual QCoro::Task<SignatureCheck> check(QString path) = 0;
};

// Starts a checked installer as a new process: the exact path, no arguments, never a command shell.
class InstallerLaunchService {
public:
    static constexpr const char* serviceName = "installer_launch";
    virtual ~InstallerLaunchService() = default;
    // Empty when the program started, else why not ("not supported" where installers are not run).
    virtual QString launch(QString path) = 0;
};

} // namespace molv
