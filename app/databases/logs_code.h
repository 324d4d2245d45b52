// Writing the operation log: which user did what. Callers never wait and are never told of a failure;
// a lost entry's error goes to the error hook.
#pragma once
#include <QCoroTask>
#include <QString>

namespace molv {

class LogsCode {
public:
    // Starts writing one entry with the text and returns at once.
    static void successLog(const QString& text);
    // Starts writing the entry of a stored row: 1 printer group, 2 user, 3 printer, with its name.
    static void dataBaseLog(int code, const QString& name);
    // Writes one entry for the logged-in user; the insert itself is started, not awaited. Throws when
    // nobody is logged in or the database cannot be opened.
    static QCoro::Task<void> insertItem(QString text);

    // The text that dataBaseLog writes, in the current language; empty for an unknown code.
    static QString dataBaseLogText(int code, const QString& name);
};

} // namespace molv
