#include "app/tool/log.h"

#include "app/tool/clock.h"
#include "app/tool/get_dir_by_provider.h"
#include "app/tool/log_utils.h"
#include "app/tool/serial_queue.h"
#include "platform/engine/settings.h"
#include "platform/os/file_acl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace molv::log {
namespace {

SerialQueue& writer() {
    // Qt's time-zone, locale and calendar data are made before the queue, so that they are destroyed
    // after it: the queue's last jobs run, and format their time, while a program's statics end.
    static const bool formatted =
        !QDateTime::fromMSecsSinceEpoch(0).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss:zzz")).isEmpty();
    static SerialQueue queue;
    static_cast<void>(formatted);
    return queue;
}

// Touched by the writer thread only.
QString targetFile;

QString getTargetFile(const QDate& today) {
    // The file follows the program folder: a file of an earlier folder is not written on.
    const QString programDir = QDir::cleanPath(Settings::instance().programDir()) + QLatin1Char('/');
    if (!targetFile.isEmpty() && targetFile.startsWith(programDir) && QFileInfo::exists(targetFile)) return targetFile;
    const QString folder = getDirByProvider::getSpecifiedDualPath();
    if (folder.isEmpty() || !QDir().mkpath(folder)) return {};
    // Entries name users and errors of the store: owner only, like the folders above them.
    os::restrictToOwner(QFileInfo(folder).path().toStdString(), true);
    os::restrictToOwner(folder.toStdString(), true);
    const QString path = folder + QLatin1Char('/') + fileName(today);
    if (!os::createOwnerOnlyFile(path.toStdString())) return {};
    targetFile = path;
    return targetFile;
}

void write(const QString& message) {
    const auto now = clock::now();
    const QDateTime local = clock::toLocal(now);
    QString path = getTargetFile(local.date());
    if (path.isEmpty()) return;
    if (QFileInfo(path).fileName() != fileName(local.date())) {
        targetFile.clear();
        path = getTargetFile(local.date());
        if (path.isEmpty()) return;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    file.write(
        (local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss:zzz")) + QLatin1Char(' ') + message + QLatin1Char('\n'))
            .toUtf8());
}

} // namespace

QString fileName(const QDate& date) {
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

void debugLog(const QString& message) {
    writer().post([line = LogUtils::withinLineLimit(message)] { write(line); });
}

void debugLog(const std::exception& error) {
    debugLog(QString::fromUtf8(error.what()));
}

void flush() {
    writer().drain();
}

} // namespace molv::log
