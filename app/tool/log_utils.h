// The application log: one file per start day in "logs" beside the program, every line also on the
// console. Lines from threads other than the UI thread (the status-check worker) reach the console only.
#pragma once
#include <QString>
#include <QStringList>

namespace molv {

class LogUtils {
public:
    // Fixes the file of this run: logs/<start day>.txt. A folder that cannot be made leaves the
    // log on the console only.
    static void init();
    // Appends "[date time]:  message" CR LF and prints the message. Never throws.
    static void d(const QString& message);
    // The same for lines logged one after another, each with its own time, in one write to the
    // file and one to the console (a list of thousands of printers logs a line each).
    static void d(const QStringList& lines);
    static QString logFilePath();
    // Forgets the file (tests).
    static void resetForTests();

    // The longest line that is written whole, far above any real line: a device service's list of
    // 50,000 printers with long names is a line of about 6.9 million characters.
    static constexpr qsizetype kMaxLineChars = qsizetype{16} * 1024 * 1024;
    // The line, or its first kMaxLineChars characters and how many were left out (for the debug
    // log too): one reply up to its size limit would otherwise stall the UI thread and fill the file.
    static QString withinLineLimit(const QString& line);

    // "yyyy-MM-dd HH:mm:ss.mmm", with three microsecond digits more when they are not zero.
    static QString timestampText();
};

} // namespace molv
