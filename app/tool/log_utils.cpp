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
#include <cstring>
#include <memory>
#if !defined(Q_OS_WIN)
#include <sys/stat.h>
#endif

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
// Whether the open file was deleted meanwhile: it has no name left, and a line written to it would
// be lost. (Windows refuses to delete a file open here.)
bool unlinked([[maybe_unused]] QFile& file) {
#if defined(Q_OS_WIN)
    return false;
#else
    struct stat st {};
    return ::fstat(file.handle(), &st) != 0 || st.st_nlink == 0;
#endif
}
// The file of this run, open; reopened when the run's file changed or was deleted meanwhile.
QFile* logFile(QString& error) {
    OpenLog& log = openLog();
    const QString& path = filePath();
    if (log.file && log.path == path && !unlinked(*log.file)) return log.file;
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
    using namespace std::chrono;
    const auto now = clock::now();
    const qint64 ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
    const qint64 second = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    // The date and time to the second ("yyyy-MM-dd HH:mm:ss", ASCII), formatted once a second: a
    // burst of lines costs no calendar work. Plain data, so nothing of it is destroyed at exit.
    thread_local qint64 cachedSecond = -1;
    thread_local char cached[32] = {};
    thread_local int cachedSize = 0;
    if (second != cachedSecond || cachedSize == 0) {
        const QByteArray formatted = clock::toLocal(clock::TimePoint(seconds(second)))
                                         .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                         .toLatin1()
                                         .left(int(sizeof cached));
        std::memcpy(cached, formatted.constData(), size_t(formatted.size()));
        cachedSize = int(formatted.size());
        cachedSecond = second;
    }
    QString text = QString::fromLatin1(cached, cachedSize);
    text.reserve(cachedSize + 7);
    text += QLatin1Char('.');
    const auto digits = [&text](int value) {
        text += QLatin1Char(char('0' + value / 100));
        text += QLatin1Char(char('0' + value / 10 % 10));
        text += QLatin1Char(char('0' + value % 10));
    };
    digits(int(ms - second * 1000));
    if (const int us = clock::microsWithinMilli(now); us != 0) digits(us);
    return text;
}

QString LogUtils::withinLineLimit(const QString& line) {
    if (line.size() <= kMaxLineChars) return line;
    // A character of two UTF-16 units is never cut in half.
    const qsizetype kept = line.at(kMaxLineChars - 1).isHighSurrogate() ? kMaxLineChars - 1 : kMaxLineChars;
    return line.left(kept) + QStringLiteral(" … (%1 more characters left out)").arg(line.size() - kept);
}

void LogUtils::d(const QString& message) {
    d(QStringList{message});
}

void LogUtils::d(const QStringList& given) {
    if (given.isEmpty()) return;
    try {
        QStringList lines = given;
        for (QString& line : lines)
            if (line.size() > kMaxLineChars) line = withinLineLimit(line);
        const QString text = lines.join(QLatin1Char('\n'));
        if (onUiThread() && !filePath().isEmpty()) {
            // The lines of one call are logged at one moment: one stamp before each.
            const QByteArray stamp = '[' + timestampText().toLatin1() + "]:  ";
            QByteArray bytes;
            bytes.reserve(text.size() + lines.size() * (stamp.size() + 2));
            for (const QString& line : lines) {
                bytes += stamp;
                bytes += line.toUtf8();
                bytes += "\r\n";
            }
            QString error;
            QFile* file = logFile(error);
            if (file && file->write(bytes) != bytes.size()) {
                error = file->errorString();
                closeLog(); // the next line tries a fresh open
                file = nullptr;
            }
            if (!file) {
                console::print(text);
                console::print(QStringLiteral("Error saving log: ") + error);
                return;
            }
        }
        console::print(text);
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
