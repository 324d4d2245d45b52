// The first-run step of ./run (scripts/first_run.sh) for the walks through the console: writes the
// settings file and answers the initial administrator password that it printed.
#pragma once
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace molv::test {

// Empty when the script failed or printed no password. ports: the device service's and the update
// service's, when not those of ./run.
inline QString firstRun(const QString& settingsFile, const QStringList& ports = {}) {
    QProcess script;
    script.start(QStringLiteral("bash"),
                 QStringList{QStringLiteral(MOLV_TEST_SOURCE_DIR "/scripts/first_run.sh"), settingsFile} + ports);
    if (!script.waitForFinished(30000)) {
        script.kill();
        script.waitForFinished();
        return {};
    }
    const QString out = QString::fromUtf8(script.readAllStandardOutput());
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("password is: (\\S+) ")).match(out);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace molv::test
