// The device list's state, which outlives its page (any menu tap closes the page): the ticks, the
// select-all flag, the groups shown, the busy flag of connect and disconnect and their results.
// It loads the rows of the user's groups, keeps the selection and the device state's batch in
// step, and connects, disconnects, refreshes and deletes printers. No widgets: the page draws it.
#pragma once
#include "app/system_setting/device_list/group.h"
#include "app/widgets/controls/info_item.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

namespace molv {

class DeviceListState : public QObject {
    Q_OBJECT
public:
    static DeviceListState& instance();

    const QList<qint64>& selectedIds() const { return selectedIds_; }
    bool selectAll() const { return selectAll_; }
    bool isBusy() const { return busy_; }
    const QList<Group>& groups() const { return groups_; }
    const QList<InfoItem>& results() const { return results_; }
    // The rows the table shows (those of a shown group), in table order.
    QList<qint64> shownIds() const;

    // Loads the user's groups and their printers; the newest load wins.
    QCoro::Task<void> getDeviceList();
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

    // The status of an opened printer: its decoded status up to the first ",", "connected" for a
    // normal one or when it cannot be read (then with a toast).
    static QCoro::Task<QString> readPrinterStatus(QString handle);

signals:
    void changed();
    // A connect or disconnect ended with rows to show.
    void resultsReady();

private:
    DeviceListState() = default;
    void addResult(InfoItem row);
    void prune();
    void setItemStatus(qint64 id, int status);
    friend QCoro::Task<void> openAsyncTask(DeviceListState* state, Item item, int session);
    friend QCoro::Task<void> closeAsyncTask(DeviceListState* state, Item item, int session);

    QList<qint64> selectedIds_;
    bool selectAll_ = false;
    bool busy_ = false;
    QList<Group> groups_;
    QList<InfoItem> results_;
    int loads_ = 0;
};

// One printer's connect and disconnect; each adds its row to the state's results.
QCoro::Task<void> openAsyncTask(DeviceListState* state, Item item, int session);
QCoro::Task<void> closeAsyncTask(DeviceListState* state, Item item, int session);

} // namespace molv
