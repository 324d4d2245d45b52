#include "platform/engine/app_loader.h"

#include <QDir>
#include <QLibrary>

namespace molv {

QString appModulePath(const QString& programDir) {
    return QDir(programDir).absoluteFilePath(QStringLiteral("data/app.so"));
}

AppLoadResult loadApp(const QString& modulePath, const QStringList& arguments) {
    // Leaked on purpose: unloading would pull code out from under live widgets and statics.
    auto* library = new QLibrary(QDir(modulePath).absolutePath());
    if (!library->load()) return {nullptr, library->errorString()};
    auto entry = reinterpret_cast<AppEntry>(library->resolve(kAppEntrySymbol));
    if (!entry) return {nullptr, QStringLiteral("%1 has no entry %2").arg(modulePath, kAppEntrySymbol)};
    QWidget* root = entry(&arguments);
    if (!root) return {nullptr, QStringLiteral("%1 gave no view").arg(modulePath)};
    return {root, {}};
}

} // namespace molv
