/*
 * Builds an operation log row from a text and passes it to the log table's DAO. entryFor waits for
 * the shared database, then adds the logged-in user and a timestamp; insertItem and writeItem both
 * start from its result. successLog and dataBaseLog detach insertItem, so they do not wait for the
 * row to be stored.
 */
#include "app/databases/logs_code.h"

#include "app/authentication/current_user.h"
#include "app/databases/global_db.h"
#include "app/tool/log_utils.h"
#include "app/tool/time_data.h"
#include "platform/core/translator.h"
#include "platform/engine/detach.h"

#include <stdexcept>

namespace molv {

void LogsCode::successLog(const QString& text) {
    detach(insertItem(text));
}

void LogsCode::dataBaseLog(int code, const QString& name) {
    const QString text = dataBaseLogText(code, name);
    if (!text.isEmpty()) detach(insertItem(text));
}

QString LogsCode::dataBaseLogText(int code, const QString& name) {
    const char* done = code == 1   ? "editGroupSuccess"
                       : code == 2 ? "editUserSuccess"
                       : code == 3 ? "editPrinterSuccess"
                                   : nullptr;
    if (!done) return {};
    // Code 2 with the name Ann gives a space, the translated create/edit, then Ann and the
    // translated editUserSuccess, each parted by one space.
    return QLatin1Char(' ') + tr(QStringLiteral("create/edit")) + QLatin1Char(' ') + name + QLatin1Char(' ') +
           tr(QString::fromLatin1(done));
}

QCoro::Task<std::pair<std::shared_ptr<AppDatabase>, LogsEntity>> LogsCode::entryFor(QString text) {
    LogUtils::d(QStringLiteral("content:") + text);
    std::shared_ptr<AppDatabase> db = co_await GlobalDB::instance().database();
    // Read after the wait, so the entry names whoever is logged in once the database is there, not
    // at the call.
    const std::optional<QString> user = CurrentUser::userName();
    if (!user) throw std::runtime_error("operation log: nobody is logged in, the entry is not written");
    LogsEntity entity;
    entity.user = *user;
    entity.content = text;
    entity.createdAt = time_data::getTimestamp();
    co_return std::make_pair(std::move(db), std::move(entity));
}

QCoro::Task<void> LogsCode::insertItem(QString text) {
    auto [db, entity] = co_await entryFor(std::move(text));
    detach(db->logsDao().insertItem(std::move(entity)));
}

QCoro::Task<void> LogsCode::writeItem(QString text) {
    auto [db, entity] = co_await entryFor(std::move(text));
    co_await db->logsDao().insertItem(std::move(entity));
}

} // namespace molv
