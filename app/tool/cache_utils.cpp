/*
 * Files are copied into one cache folder whose path init stores in a process-wide string. Both
 * copy methods check the source, then the folder, build a target path and hand it to copyInto; a
 * copy asked for before init fails because the folder is still empty. A failure is printed through
 * fail and comes back as an empty path instead of an exception.
 */
#include "app/tool/cache_utils.h"

#include "app/tool/clock.h"
#include "app/tool/console.h"
#include "platform/engine/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <stdexcept>

namespace molv {
namespace {

QString& folder() {
    static QString path;
    return path;
}

// Writes the whole source into the target; the target appears only complete.
bool copyInto(const QString& source, const QString& target, QString& error) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        error = in.errorString();
        return false;
    }
    const QByteArray bytes = in.readAll();
    QSaveFile out(target);
    // The chain stops at the first failure, so commit runs only after a full write. Without a
    // commit, QSaveFile drops its temporary file and an older target stays as it was.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        error = out.errorString();
        return false;
    }
    console::print(QStringLiteral("datalength: ") + QString::number(bytes.size()));
    console::print(QStringLiteral("file path: ") + target);
    return true;
}

QString fail(const QString& error) {
    console::print(QStringLiteral("Error New Cache File: ") + error);
    return {};
}

} // namespace

void CacheUtils::init() {
    folder() = Settings::instance().programDir() + QStringLiteral("/cache");
    console::print(QStringLiteral("ceshiceshi") + folder());
    // mkdir makes just the last level, so the program's own folder must already exist.
    if (!QFileInfo(folder()).isDir() && !QDir().mkdir(folder()))
        throw std::runtime_error("cannot create the cache folder " + folder().toStdString());
}

QString CacheUtils::cachePath() {
    return folder();
}

QString CacheUtils::newCacheFile(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The extension starts at the last dot and includes it: "a.tar.gz" gives ".gz", and a name
    // without a dot gives an empty extension.
    const QString extension = dot >= 0 ? name.mid(dot) : QString();
    console::print(QStringLiteral("cccccc") + extension + QStringLiteral("file path: ") + path);
    if (!QFileInfo(path).isFile()) return fail(QStringLiteral("no such file: ") + path);
    if (folder().isEmpty()) return fail(QStringLiteral("the cache is not set up"));
    const QString stamp = clock::toLocal(clock::now()).toString(QStringLiteral("yyyyMMddHHmmss"));
    const QString target = folder() + QLatin1Char('/') + stamp + extension;
    console::print(target);
    QString error;
    return copyInto(path, target, error) ? target : fail(error);
}

QString CacheUtils::newDownloadCacheFile(const QString& path) {
    console::print(QStringLiteral("file path: ") + path);
    const QFileInfo source(path);
    if (!source.isFile()) return fail(QStringLiteral("no such file: ") + path);
    if (folder().isEmpty()) return fail(QStringLiteral("the cache is not set up"));
    // A missing target has an empty canonical path, which cannot equal that of the existing
    // source, so a first copy goes ahead.
    QString target = folder() + QLatin1Char('/') + source.fileName();
    // The source may already be the cached copy: replacing it would destroy it.
    if (QFileInfo(target).canonicalFilePath() == source.canonicalFilePath()) return target;
    QString error;
    return copyInto(path, target, error) ? target : fail(error);
}

} // namespace molv
