// The logs page's state (`_LogsState`): every entry of the operation log in the table's order
// (oldest first), read once when the page is made, and the texts a line shows. No widgets.
#pragma once
#include "app/databases/entities.h"
#include "app/tool/reports.h"
#include "platform/engine/jobs.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

namespace molv {

namespace logs_page {
// A line's time: "yyyy-M-dd HH:mm" in local time; nothing for an entry without a time.
QString timeText(const LogsEntity& entry);
// The rest of the line: the user and, without a separator, the content as stored.
QString entryText(const LogsEntity& entry);
} // namespace logs_page

class LogsState : public QObject {
    Q_OBJECT
public:
    explicit LogsState(QObject* parent = nullptr);

    // Reads every entry of app.db's operation log. When the database cannot be opened or read the
    // list stays as it was and the failure is reported, so that an empty page is not taken for an
    // empty log.
    QCoro::Task<void> getLogsList();
    const QList<LogsEntity>& rows() const { return rows_; }
    const Reports* reports() const { return &reports_; }

signals:
    void changed();

private:
    Reports reports_;
    QList<LogsEntity> rows_;
    // Reads overlap only when asked twice; the last to end is shown.
    Jobs loads_{Jobs::Policy::EveryResult};
};

} // namespace molv
