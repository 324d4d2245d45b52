#include "app/tool/log_utils.h"

#include "app/tool/clock.h"
#include "app/tool/console.h"
#include "platform/engine/settings.h"
#include "platform/os/file_acl.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <memory>

namespace molv {
namespace {
QString& filePath() {
    static QString path;
    return path;
}
// The open file of the log, kept between lines (UI thread only). Every line is written straight to
// it without a buffer of ours, so a crash loses nothing that was logged.
struct OpenLog {
    QString path;
    QFile* file = nullptr;
};
OpenLog& openLog() {
    static OpenLog log;
    return log;
}
void closeLog() {
    OpenLog& log = openLog();
    delete log.file;
    log.file = nullptr;
    log.path.clear();
}
// The file of this run, open; reopened when the run's file changed or was deleted meanwhile.
QFile* logFile(QString& error) {
    OpenLog& log = openLog();
    const QString& path = filePath();
    if (log.file && log.path == path && QFileInfo::exists(path)) return log.file;
    closeLog();
    // Made owner-only before the first append creates it (also after it was deleted).
    if (!QFileInfo::exists(path)) os::createOwnerOnlyFile(path.toStdString());
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        error = file->errorString();
        return nullptr;
    }
    log.file = file.release();
    log.path = path;
    return log.file;
}
bool onUiThread() {
    auto* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}
} // namespace

void LogUtils::init() {
    const QString date = clock::toLocal(clock::now()).toString(QStringLiteral("yyyy-MM-dd"));
    const QString folder = Settings::instance().programDir() + QStringLiteral("/logs");
    if (!QDir(folder).exists() && !QDir().mkdir(folder)) {
        console::print(QStringLiteral("init log failed: cannot create ") + folder);
        return;
    }
    // The log names users and what they did: owner only.
    os::restrictToOwner(folder.toStdString(), true);
    filePath() = folder + QLatin1Char('/') + date + QStringLiteral(".txt");
    console::print(QStringLiteral("init log logFilePath: ") + filePath());
}

QString LogUtils::timestampText() {
    const auto now = clock::now();
    QString text = clock::toLocal(now).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (const int us = clock::microsWithinMilli(now); us != 0)
        text += QStringLiteral("%1").arg(us, 3, 10, QLatin1Char('0'));
    return text;
}

void LogUtils::d(const QString& message) {
    try {
        if (onUiThread() && !filePath().isEmpty()) {
            const QByteArray line =
                (QLatin1Char('[') + timestampText() + QStringLiteral("]:  ") + message + QStringLiteral("\r\n"))
                    .toUtf8();
            QString error;
            QFile* file = logFile(error);
            if (file && file->write(line) != line.size()) {
                error = file->errorString();
                closeLog(); // the next line tries a fresh open
                file = nullptr;
            }
            if (!file) {
                console::print(message);
                console::print(QStringLiteral("Error saving log: ") + error);
                return;
            }
        }
        console::print(message);
    } catch (...) {
        // The log never fails its caller.
    }
}

QString LogUtils::logFilePath() {
    return filePath();
}

void LogUtils::resetForTests() {
    closeLog();
    filePath().clear();
}

} // namespace molv
