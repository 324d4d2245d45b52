/*
 * Implements the app's platform services with Qt and libserialport and enters them in
 * ServiceRegistry under their interface types. The services that act on the window hold guarded
 * pointers, so a call after the window is destroyed does nothing or returns an empty value. File
 * dialogs are coroutines that suspend until the dialog finishes; the other services answer within
 * the call.
 */
#include "runner/platform_plugins.h"

#include "platform/engine/service_registry.h"
#include "runner/engine_window.h"

#include <QCoroSignal>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <libserialport.h>

namespace molv {

QSize QtWindowSizing::windowSize() const {
    // The size includes the frame, as setOuterSize expects, so a value read here can be written
    // back unchanged. Without a window the result is an invalid QSize.
    return window_ ? window_->frameGeometry().size() : QSize();
}

void QtWindowSizing::setWindowSize(QSize size) {
    if (window_) window_->setOuterSize(size);
}

void QtWindowSizing::setMinWindowSize(QSize size) {
    if (window_) window_->setMinimumSize(size);
}

QString QtFileDialogs::nameFilter(const QStringList& extensions) {
    if (extensions.isEmpty()) return QStringLiteral("* (*)");
    QStringList patterns;
    // Extensions come without a dot: "pem" becomes "*.pem", while ".pem" would become "*..pem".
    for (const QString& e : extensions) patterns << QStringLiteral("*.") + e;
    return QStringLiteral("Files (%1)").arg(patterns.join(QLatin1Char(' ')));
}

namespace {

// Free coroutines with value parameters: the service object may be replaced while a dialog is open.
QCoro::Task<QStringList> runFileDialog(QPointer<QWidget> parent, QFileDialog::AcceptMode mode,
                                       QFileDialog::FileMode fileMode, QString filter, QString suggestedName) {
    // The dialog is a child of the parent and can be deleted with it during the wait, so it is
    // held by a guarded pointer.
    QPointer<QFileDialog> dialog = new QFileDialog(parent.data());
    dialog->setAcceptMode(mode);
    dialog->setFileMode(fileMode);
    dialog->setNameFilter(filter);
    if (!suggestedName.isEmpty()) dialog->selectFile(suggestedName);
    dialog->open();
    const auto result = co_await qCoro(dialog.data(), &QDialog::finished);
    // A dialog that went away with its parent has no selection to read; this gives the same empty
    // list as cancelling.
    if (!dialog) co_return {};
    QStringList files;
    if (result == QDialog::Accepted) files = dialog->selectedFiles();
    // The coroutine may be resumed from within the dialog's own finished signal, so deleting the
    // dialog directly could destroy it while it is still emitting.
    dialog->deleteLater();
    co_return files;
}

} // namespace

QCoro::Task<QStringList> QtFileDialogs::openFiles(QStringList extensions, bool multiple) {
    // This is no coroutine itself: it passes copies on, so the returned task no longer needs this
    // object.
    return runFileDialog(parent_, QFileDialog::AcceptOpen,
                         multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile, nameFilter(extensions), {});
}

namespace {
// Reduces the dialog's list to one name; a cancelled dialog gives a null string.
QCoro::Task<QString> firstOf(QCoro::Task<QStringList> files) {
    const QStringList chosen = co_await std::move(files);
    co_return chosen.isEmpty() ? QString() : chosen.first();
}
} // namespace

QCoro::Task<QString> QtFileDialogs::saveFile(QString suggestedName, QStringList extensions) {
    return firstOf(
        runFileDialog(parent_, QFileDialog::AcceptSave, QFileDialog::AnyFile, nameFilter(extensions), suggestedName));
}

QStringList LibSerialPorts::portNames() const {
    QStringList names;
    sp_port** ports = nullptr;
    // After a failure the null pointer skips both the loop and the free, and the simulated ports
    // are still listed.
    if (sp_list_ports(&ports) != SP_OK) ports = nullptr;
    for (sp_port** p = ports; p && *p; ++p)
        if (const char* name = sp_get_port_name(*p)) names << QString::fromUtf8(name);
    if (ports) sp_free_port_list(ports);
    // With COM3 from the system and COM3, COM4 simulated, the result is COM3, COM4.
    for (const QString& name : simulated_)
        if (!names.contains(name)) names << name;
    return names;
}

// Repeated options add up, and blanks, empty entries and duplicates drop out:
// "--sim-serial-ports=COM3, COM4,,COM3" gives COM3 and COM4.
QStringList LibSerialPorts::simulatedPorts(const QStringList& arguments) {
    static const QString option = QStringLiteral("--sim-serial-ports=");
    QStringList names;
    for (const QString& argument : arguments)
        if (argument.startsWith(option))
            for (const QString& name : argument.mid(option.size()).split(QLatin1Char(','), Qt::SkipEmptyParts))
                if (!names.contains(name.trimmed())) names << name.trimmed();
    return names;
}

namespace {
ScreenInfo describe(const QScreen* screen) {
    // Without a screen, primaryScreen returns a default ScreenInfo instead of reading through
    // null.
    if (!screen) return {};
    return {screen->name(), screen->geometry(), screen->availableGeometry(), screen->devicePixelRatio(),
            screen == QGuiApplication::primaryScreen()};
}
} // namespace

QList<ScreenInfo> QtScreenInfo::screens() const {
    QList<ScreenInfo> all;
    for (const QScreen* s : QGuiApplication::screens()) all << describe(s);
    return all;
}

ScreenInfo QtScreenInfo::primaryScreen() const {
    return describe(QGuiApplication::primaryScreen());
}

bool QtUrlLauncher::launchUrl(QUrl url) {
    return url.isValid() && QDesktopServices::openUrl(url);
}

void QtWindowManager::setCloseHandler(CloseHandler handler) {
    if (window_) window_->setCloseHandler(std::move(handler));
}

void QtWindowManager::setTitle(QString title) {
    if (window_) window_->setWindowTitle(title);
}

void QtWindowManager::focus() {
    if (!window_) return;
    window_->raise();
    window_->activateWindow();
}

void QtWindowManager::close() {
    // Sends a close event, so the request passes through EngineWindow::closeEvent like a close by
    // the user.
    if (window_) window_->close();
}

namespace {
// Interface is named explicitly at the call, so the registry key and the recorded name come from
// the same type.
template <typename Interface>
void registerPlugin(std::vector<std::string>& order, std::shared_ptr<Interface> service) {
    ServiceRegistry::set<Interface>(std::move(service));
    order.emplace_back(Interface::serviceName);
}
} // namespace

// The window must not be null here: its arguments are read without a check.
std::vector<std::string> RegisterAllPlugins(EngineWindow* window) {
    std::vector<std::string> order;
    registerPlugin<WindowSizingService>(order, std::make_shared<QtWindowSizing>(window));
    registerPlugin<FileDialogService>(order, std::make_shared<QtFileDialogs>(window));
    registerPlugin<SerialPortService>(
        order, std::make_shared<LibSerialPorts>(LibSerialPorts::simulatedPorts(window->arguments())));
    registerPlugin<ScreenInfoService>(order, std::make_shared<QtScreenInfo>());
    registerPlugin<UrlLauncherService>(order, std::make_shared<QtUrlLauncher>());
    registerPlugin<WindowManagerService>(order, std::make_shared<QtWindowManager>(window));
    return order;
}

} // namespace molv
