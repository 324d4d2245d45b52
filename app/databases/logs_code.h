// Writing the operation log: which user did what. Callers never wait and are never told of a failure;
// a lost entry's error goes to the error hook.
#pragma once
#include "app/databases/app_database.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <utility>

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
    // As insertItem, but completes only when the entry is stored; throws when it is not.
    static QCoro::Task<void> writeItem(QString text);

    // The text that dataBaseLog writes, in the current language; empty for an unknown code.
    static QString dataBaseLogText(int code, const QString& name);

private:
    // The database and the entry of the logged-in user; throws as insertItem says.
    static QCoro::Task<std::pair<std::shared_ptr<AppDatabase>, LogsEntity>> entryFor(QString text);
};

} // namespace molv
