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

    // "yyyy-MM-dd HH:mm:ss.mmm", with three microsecond digits more when they are not zero.
    static QString timestampText();
};

} // namespace molv
