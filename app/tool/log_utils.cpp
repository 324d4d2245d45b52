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

namespace molv {
namespace {
QString& filePath() {
    static QString path;
    return path;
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
            // Made owner-only before the first append creates it (also after it was deleted).
            if (!QFileInfo::exists(filePath())) os::createOwnerOnlyFile(filePath().toStdString());
            QFile file(filePath());
            const QByteArray line =
                (QLatin1Char('[') + timestampText() + QStringLiteral("]:  ") + message + QStringLiteral("\r\n"))
                    .toUtf8();
            if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(line) != line.size()) {
                console::print(message);
                console::print(QStringLiteral("Error saving log: ") + file.errorString());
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
    filePath().clear();
}

} // namespace molv
