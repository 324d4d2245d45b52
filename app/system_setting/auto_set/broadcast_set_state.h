// The broadcast network settings dialog's state, without widgets: the printers the last search found,
// the selected row, the packet counter of the settings frames and the busy flag. They are one set for
// the whole process, shared by every opening of the dialog; the settings sequence runs on them alone,
// so it ends even when its dialog closed.
#pragma once
#include "app/system_setting/auto_set/broadcast_frame.h"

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

    // "search": the broadcast search under the overlay; a reply of code 0 replaces the list.
    QCoro::Task<void> search();
    // "save": the sequence for the selected printer, not waited for; nothing with an empty list.
    void save();

    // One frame with up to three tries when waiting (one when not); whether it was confirmed.
    static QCoro::Task<bool> setIPMsg(QString snHex, QString tag, QString command, bool wait);
    // The settings sequence: unlock, the addresses (DHCP off), DHCP, save and reset, with its toasts.
    static QCoro::Task<void> setIPByBroadcast(QString ip, QString sn, QString mask, QString gateway, bool dhcp,
                                              int type);

signals:
    // The list, the selection or the DHCP flag changed: the dialog is drawn again.
    void changed();

private:
    Device* selectedMutable();
    int opening_;
};

} // namespace molv
