/*
 * Turns folder and file names into paths under the program folder, creating the folder on the way.
 * getSpecifiedPath() does the work and the other path builders add their last part to its answer,
 * passing an empty text on as failure.
 */
#include "app/tool/get_dir_by_provider.h"

#include "app/tool/console.h"
#include "platform/engine/settings.h"

#include <QDir>
#include <QFileInfo>

namespace molv::getDirByProvider {

namespace {
// A name that stays inside its folder: no separator, no drive, not "." or "..".
bool isPlainFileName(const QString& file) {
    static const QString forbidden = QStringLiteral("/\\:");
    for (QChar c : file)
        if (forbidden.contains(c)) return false;
    return file != QLatin1String(".") && file != QLatin1String("..");
}
} // namespace

QString getSpecifiedPath(const QString& name) {
    const QString programDir = Settings::instance().programDir();
    console::print(QStringLiteral("windows路径为 ") + programDir);
    // Without this test an empty program folder would turn `name` into a path at the root of the
    // drive.
    if (programDir.isEmpty()) {
        console::print(QStringLiteral("创建目录失败: no program folder"));
        return {};
    }
    QString target = QDir::cleanPath(name.isEmpty() ? programDir : programDir + QLatin1Char('/') + name);
    // A plain file of that name counts as missing here; mkpath() then fails on it and the answer
    // is empty.
    const bool exists = QFileInfo(target).isDir();
    console::print(exists ? QStringLiteral("目录存在") : QStringLiteral("目录不存在"));
    if (exists) {
        console::print(QStringLiteral("目录已存在"));
        return target;
    }
    if (!QDir().mkpath(target)) {
        console::print(QStringLiteral("创建目录失败: cannot create ") + target);
        return {};
    }
    console::print(QStringLiteral("目录创建成功: ") + target);
    return target;
}

QString getSpecifiedFilePath(const QString& folder, const QString& file) {
    // Checked first, so a refused file name does not create the folder either.
    if (!isPlainFileName(file)) {
        console::print(QStringLiteral("创建目录失败: refused file name ") + file);
        return {};
    }
    const QString dir = getSpecifiedPath(folder);
    if (dir.isEmpty()) return {};
    return dir + QLatin1Char('/') + file;
}

bool checkDirectoryExists(const QString& path) {
    return QFileInfo(path).isDir();
}

void moveFolderIfNeeded() {}

// Creates "molvLinkDatabases" but not "logs" inside it, which is only added to the text.
QString getSpecifiedDualPath() {
    const QString dir = getSpecifiedPath(QStringLiteral("molvLinkDatabases"));
    if (dir.isEmpty()) return {};
    return dir + QStringLiteral("/logs");
}

} // namespace molv::getDirByProvider
