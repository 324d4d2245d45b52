// The broadcast network settings dialog's state, without widgets: the printers the last search found,
// the selected row, the packet counter of the settings frames and the busy flag. By product rule they
// are one set for the whole process, shared by every opening of the dialog (one broadcast exchange at
// a time on the network). The search and the settings sequence are jobs of the dialog's state: a
// sequence under way sends its frames to the end, so that no printer is left unlocked, but what it
// would report is dropped when its dialog closed.
#pragma once
#include "app/system_setting/auto_set/broadcast_frame.h"
#include "app/tool/reports.h"
#include "platform/engine/jobs.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

namespace molv {

namespace broadcast_set {
// Timeouts the service is asked to keep; its reply is bounded by the client's own limits as well.
inline constexpr const char* kSearchTimeout = "broadcastSearch";
inline constexpr const char* kFrameTimeout = "broadcastFrame";
inline constexpr const char* kEchoTimeout = "broadcastEcho";
inline constexpr int kTries = 3;

QList<Device>& devicesList();
int selectedRow();
int packetCounter();
// A search or a settings sequence is running: presses meanwhile do nothing.
bool isBusy();
} // namespace broadcast_set

class BroadcastSetState : public QObject {
    Q_OBJECT
public:
    // Every opening starts with an empty list and row 0.
    explicit BroadcastSetState(QObject* parent = nullptr);

    const Reports* reports() const { return &reports_; }

    const QList<Device>& devices() const { return broadcast_set::devicesList(); }
    int selectedRow() const { return broadcast_set::selectedRow(); }
    // The printer the right side shows; none while the list is empty.
    const Device* selected() const;

    void selectRow(int row);
    // Stored in the selected printer without a redraw; nothing while the list is empty.
    void setIp(const QString& text);
    void setMask(const QString& text);
    void setGateway(const QString& text);
    // Stored and redrawn.
    void setDhcp(bool on);

    // "search": the broadcast search while busy; a reply of code 0 replaces the list. Nothing while
    // a search or sequence runs.
    QCoro::Task<void> search();
    // "save": the sequence for the selected printer, not waited for; nothing with an empty list.
    void save();

    // The settings sequence: unlock, the addresses (DHCP off), DHCP, save and reset, with its notice.
    // Without DHCP, an address that is not four numbers from 0 to 255 (an empty mask or gateway
    // is left out, an empty IP address is not) is refused before anything is sent, with a notice
    // that names it. Nothing while a search or sequence runs.
    QCoro::Task<void> setIPByBroadcast(QString ip, QString sn, QString mask, QString gateway, bool dhcp, int type);

signals:
    // A search replaced the list: the dialog draws its rows again.
    void devicesChanged();
    // The selection or the selected printer's DHCP flag changed: the editors show it.
    void selectionChanged();

private:
    Device* selectedMutable();

    Reports reports_;
    Jobs searches_;
    Jobs sequences_;
};

} // namespace molv
