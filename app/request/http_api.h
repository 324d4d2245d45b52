// The process-wide device state of the device link: which printers are open under which handle,
// which are connected and selected for batch work, and the notice of how many are selected.
// Everyone reads it directly; only the writers in `device_state` below change it, and they keep
// its relations. UI thread only (checked in debug builds); the status-check worker gets copies in
// a message.
#pragma once
#include "app/models/item.h"

#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <functional>

namespace molv {

// The count notice: the length of batchIdsList, sent after each step that may have changed it.
class CountNotice : public QObject {
    Q_OBJECT
signals:
    void counted(int count);
};

class HttpApi {
public:
    HttpApi() = delete;

    // Device id to the handle the device service gave at PrinterOpen; no entry: not open.
    static const QMap<qint64, QString>& printerIdMap();
    // Device id to its last status text; never pruned.
    static const QMap<qint64, QString>& printerIdStatusMap();
    // Connected and ticked printers: the target of every batch; its length is the count notice.
    static const QList<qint64>& batchIdsList();
    // Every connected printer, ticked or not.
    static const QList<qint64>& connectIdsList();
    // The device list's rows.
    static const QList<Item>& printerAllList();
    // Listened to through device_state::onCount.
    static const CountNotice& connectPrinterCount();
    // Dots per inch of the connected model as decimal text; empty or "0": none.
    static const QString& connectedPrinterDpi();

    // Back to the initial values with no listeners left (tests).
    static void resetForTests();
};

// The writers of the device state. Relations they keep: each id of batchIdsList is ticked and in
// connectIdsList, each id of connectIdsList has a handle, a closed or dropped printer leaves all
// three together (its status text stays), and a row of printerAllList shows a printer connected
// exactly while it is in connectIdsList.
namespace device_state {

// The device list's ticks, in the order they were made; ticked rows that are connected form the
// batch. Not part of the device link's own state: the device list keeps it here so that the batch
// and the ticks cannot part.
const QList<qint64>& selectedIds();
bool isSelected(qint64 id);
// The row of a printer id in printerAllList, or nullptr.
const Item* row(qint64 id);

// Calls `listener` with each count sent while `context` lives and the connection stands, from the
// event loop after the sending step has finished; never with an earlier one.
QMetaObject::Connection onCount(const QObject* context, std::function<void(int count)> listener);
// Sends the current length of batchIdsList, also when it did not change.
void emitCount();

// The device list's connect opened the printer: it is connected with this handle and status
// text, and joins the batch when it is ticked.
void opened(qint64 id, const QString& handle, const QString& statusText);
// A re-open gave a printer a new handle.
void reopened(qint64 id, const QString& handle);
// Ticks or clears one row; a ticked connected printer joins the batch, a cleared one leaves it.
void select(qint64 id, bool ticked);
// Exactly these rows are ticked, in this order; the batch keeps its order for those that stay.
void selectOnly(const QList<qint64>& ids);
// The last status text of a printer (a connected row shows it, "connected" when empty).
void setStatusText(qint64 id, const QString& text);
// The printer was closed or could not be reached: out of the batch, the connected list and the
// handles together; its status text and its tick stay.
void drop(qint64 id);
// The device list's rows are replaced; each row's connection status, status text and tick follow
// the state above.
void replaceRows(QList<Item> rows);
// The connected model's resolution.
void setResolution(const QString& dpi);
// The session ended (log-out, restart after a configuration download): no printer is connected,
// in the batch or ticked; status texts, rows and resolution stay until they are set anew.
void clearSession();

} // namespace device_state

} // namespace molv
