// The device list's state: the ticks, the select-all flag, the groups shown, the busy flag of
// connect and disconnect and their results. It loads the rows of the user's groups, keeps the
// selection and the device state's batch in step, and connects, disconnects, refreshes and deletes
// printers. No widgets: the page draws it, the settings shell shows its reports and results.
#pragma once
#include "app/models/item.h"
#include "app/src/generated/prisma/prisma_models.h"
#include "app/system_setting/device_list/group.h"
#include "app/tool/reports.h"
#include "app/widgets/controls/info_item.h"
#include "platform/engine/jobs.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <vector>

namespace molv {

// Owned by the console session (ConsoleSession), not by its page: any menu tap closes the device
// list's page, and a connect, disconnect or refresh that ends after its page closed still writes the
// device state, keeps the ticks and offers its results. Its jobs are started within the session's,
// so the session's end drops what they would still write.
class DeviceListState : public QObject {
    Q_OBJECT
public:
    explicit DeviceListState(const Jobs* session);

    const Reports* reports() const { return &reports_; }
    // The ticks, in the order they were made (kept in the device state with the batch they form).
    const QList<qint64>& selectedIds() const;
    bool isSelected(qint64 id) const;
    // A printer's row as the device state holds it, or nullptr.
    const Item* row(qint64 id) const;
    bool selectAll() const { return selectAll_; }
    // A connect, disconnect or delete is running.
    bool isBusy() const { return devices_.isRunning(); }
    const QList<Group>& groups() const { return groups_; }
    const QList<InfoItem>& results() const { return results_; }
    // The rows the table shows (those of a shown group), in table order.
    QList<qint64> shownIds() const;

    // Loads the user's groups and their printers; the newest load wins.
    QCoro::Task<void> getDeviceList();
    // Loads them again on each count notice for as long as `page` lives.
    void reloadOnCount(QObject* page);
    void tick(qint64 id, bool ticked);
    void tickAll(bool ticked);
    QCoro::Task<void> refresh();
    // Closes and deletes the ticked printers (users whose addDelFlag is 1), then refreshes.
    QCoro::Task<void> deleteSelected();
    QCoro::Task<void> connectDevice();
    QCoro::Task<void> closeDevice();
    // The result dialog was closed.
    void clearResults();
    // A new session starts from nothing (log-out, restart).
    void reset();

signals:
    // Anything the page shows may differ (the select-all flag, the ticks, the results).
    void changed();
    // The groups and their rows were made anew (a load, a refresh, the session's end).
    void rowsLaidOut();
    // One printer's values differ (its tick, its connection).
    void rowChanged(qint64 id);
    // Every printer's values may differ (the select-all box).
    void valuesChanged();
    // A connect or disconnect ended with rows to show.
    void resultsReady();

private:
    void applyLoad(std::vector<TbGroup> groupRows, std::vector<TbDevice> deviceRows);
    void prune();
    // A printer this session's connect opened: the device state holds it from now on.
    void takeOpened(qint64 id, const QString& handle, const QString& status);
    void forgetClosed(qint64 id);
    void statusRead();

    Reports reports_;
    bool selectAll_ = false;
    QList<Group> groups_;
    QList<InfoItem> results_;
    // Connect, disconnect and delete: one at a time, refused while one runs.
    Jobs devices_;
    // Refreshes overlap; each says what its check found.
    Jobs refreshes_;
    Jobs loads_;
};

} // namespace molv
