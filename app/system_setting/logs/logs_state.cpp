#include "app/system_setting/logs/logs_state.h"

#include "app/databases/global_db.h"
#include "app/databases/logs_dao.h"
#include "app/tool/time_data.h"

namespace molv {
namespace {

QCoro::Task<QList<LogsEntity>> readLogs() {
    const std::shared_ptr<AppDatabase> db = co_await GlobalDB::instance().database();
    co_return co_await db->logsDao().findAll();
}

} // namespace

QString logs_page::timeText(const LogsEntity& entry) {
    return entry.createdAt ? time_data::getFormatDate(*entry.createdAt) : QString();
}

QString logs_page::entryText(const LogsEntity& entry) {
    return entry.user + entry.content;
}

LogsState::LogsState(QObject* parent) : QObject(parent) {}

QCoro::Task<void> LogsState::getLogsList() {
    return loads_.run(readLogs(), [this](QList<LogsEntity> rows) {
        rows_ = std::move(rows);
        emit changed();
    });
}

} // namespace molv
