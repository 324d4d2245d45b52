/*
 * Maps an asset name to a path, trying two base folders in order; "images/close.svg" becomes
 * "data/assets/images/close.svg" under each.
 */
#include "platform/ui/asset_path.h"

#include "platform/engine/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace molv {

QString assetPath(const QString& name) {
    if (QFileInfo(name).isAbsolute()) return name;
    QString rel = name;
    if (!rel.startsWith(QLatin1String("assets/"))) rel.prepend(QLatin1String("assets/"));
    for (const QString& base : {Settings::instance().shippedDir(), QCoreApplication::applicationDirPath()}) {
        const QString candidate = QDir(base).filePath(QStringLiteral("data/") + rel);
        if (QFileInfo::exists(candidate)) return candidate;
    }
    // Neither folder has the file: the caller still gets a path, so it must handle a failed open.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/") + rel);
}

} // namespace molv
