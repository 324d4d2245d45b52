#include "app/system_setting/logs/logs_state.h"

#include "app/databases/global_db.h"
#include "app/databases/logs_dao.h"
#include "app/tool/time_data.h"

#include <QPointer>

namespace molv {

QString logs_page::timeText(const LogsEntity& entry) {
    return entry.createdAt ? time_data::getFormatDate(*entry.createdAt) : QString();
}

QString logs_page::entryText(const LogsEntity& entry) {
    return entry.user + entry.content;
}

LogsState::LogsState(QObject* parent) : QObject(parent) {}

QCoro::Task<void> LogsState::getLogsList() {
    QPointer<LogsState> self(this);
    const std::shared_ptr<AppDatabase> db = co_await GlobalDB::instance().database();
    if (!self) co_return;
    QList<LogsEntity> rows = co_await db->logsDao().findAll();
    if (!self) co_return;
    rows_ = std::move(rows);
    emit changed();
}

} // namespace molv
