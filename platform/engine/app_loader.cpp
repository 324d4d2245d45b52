#include "platform/engine/app_loader.h"

#include <QDir>
#include <QLibrary>
#include <QList>

namespace molv {

QString appModulePath(const QString& programDir) {
    return QDir(programDir).absoluteFilePath(QStringLiteral("data/app.so"));
}

namespace {
// Modules stay loaded for the life of the process: unloading would pull code out from under live
// widgets and statics. The list is never destroyed, so the libraries stay reachable to the end.
QList<QLibrary*>& loadedModules() {
    static auto* modules = new QList<QLibrary*>;
    return *modules;
}
} // namespace

AppLoadResult loadApp(const QString& modulePath, const QStringList& arguments) {
    auto* library = new QLibrary(QDir(modulePath).absolutePath());
    loadedModules().append(library);
    if (!library->load()) return {nullptr, library->errorString()};
    auto entry = reinterpret_cast<AppEntry>(library->resolve(kAppEntrySymbol));
    if (!entry) return {nullptr, QStringLiteral("%1 has no entry %2").arg(modulePath, kAppEntrySymbol)};
    QWidget* root = entry(&arguments);
    if (!root) return {nullptr, QStringLiteral("%1 gave no view").arg(modulePath)};
    return {root, {}};
}

} // namespace molv
