/*
 * Reads the operation log through its DAO and prepares an entry's time and text for display. A
 * read ends either in new rows and changed(), or in a failure notice with the old rows kept.
 */
#include "app/system_setting/logs/logs_state.h"

#include "app/databases/global_db.h"
#include "app/databases/logs_dao.h"
#include "app/tool/log.h"
#include "app/tool/time_data.h"
#include "platform/core/translator.h"

#include <optional>

namespace molv {
namespace {

// The entries; none when the database failed (logged).
QCoro::Task<std::optional<QList<LogsEntity>>> readLogs() {
    try {
        const std::shared_ptr<AppDatabase> db = co_await GlobalDB::instance().database();
        // An empty log comes back as an empty list and still counts as a success; the nullopt
        // below stands for a failed open or read alone.
        co_return co_await db->logsDao().findAll();
    } catch (const std::exception& e) {
        log::debugLog(e);
    }
    co_return std::nullopt;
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
    return loads_.run(readLogs(), [this](std::optional<QList<LogsEntity>> rows) {
        if (!rows) {
            reports_.notice(molv::tr(QStringLiteral("logsReadFailed")), Reports::Kind::failure);
            return;
        }
        rows_ = std::move(*rows);
        emit changed();
    });
}

} // namespace molv
