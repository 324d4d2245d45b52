/*
 * Keeps the device state in one function-local object that the HttpApi getters expose by const
 * reference and the device_state writers change in place. Connected printers, ticks and the batch
 * are separate lists, and each writer updates the ones it affects in the same call, together with
 * the matching row, so a reader between calls sees them agree. Rows are reached through an index
 * from printer id to position, which replaceRows rebuilds. The writers do not send the count
 * themselves: emitCount has to be called after a step that may have changed the batch.
 */
#include "app/request/http_api.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QThread>

namespace molv {
namespace {

// Passes when no application object exists, so code that runs without one can still use the state.
void assertUiThread() {
#ifndef NDEBUG
    const QCoreApplication* app = QCoreApplication::instance();
    Q_ASSERT_X(!app || QThread::currentThread() == app->thread(), "HttpApi", "the device state is UI-thread only");
#endif
}

struct State {
    QMap<qint64, QString> printerIdMap;
    QMap<qint64, QString> printerIdStatusMap;
    QList<qint64> batchIdsList;
    QList<qint64> connectIdsList;
    QList<Item> printerAllList;
    CountNotice connectPrinterCount;
    QString connectedPrinterDpi;
    // The ticks, and the same as a set: a fleet has thousands of rows.
    QList<qint64> selectedIds;
    // Both members must change together: the list gives the order of the ticks, the set answers
    // membership without a scan.
    QSet<qint64> selected;
    // Where each printer's row stands in printerAllList.
    QHash<qint64, qsizetype> rowAt;
};

State& state() {
    assertUiThread();
    static State s;
    return s;
}

// The pointer leads into printerAllList, so it must not be kept across replaceRows. An id without
// a row gives nullptr, and the writers then update only the lists and maps.
Item* mutableRow(State& s, qint64 id) {
    const auto at = s.rowAt.constFind(id);
    return at == s.rowAt.cend() ? nullptr : &s.printerAllList[*at];
}

// What the device list shows for a row: connected with its status text, or not connected.
void showConnection(Item& item, bool connected, const QString& statusText) {
    item.status = connected ? 1 : 0;
    item.statusText = !connected ? QString() : statusText.isEmpty() ? QStringLiteral("connected") : statusText;
}

void setChecked(State& s, qint64 id, bool ticked) {
    if (Item* item = mutableRow(s, id)) item->checked = ticked;
}

} // namespace

const QMap<qint64, QString>& HttpApi::printerIdMap() {
    return state().printerIdMap;
}
const QMap<qint64, QString>& HttpApi::printerIdStatusMap() {
    return state().printerIdStatusMap;
}
const QList<qint64>& HttpApi::batchIdsList() {
    return state().batchIdsList;
}
const QList<qint64>& HttpApi::connectIdsList() {
    return state().connectIdsList;
}
const QList<Item>& HttpApi::printerAllList() {
    return state().printerAllList;
}
const CountNotice& HttpApi::connectPrinterCount() {
    return state().connectPrinterCount;
}
const QString& HttpApi::connectedPrinterDpi() {
    return state().connectedPrinterDpi;
}

// Cleared member by member because the notice is a QObject and cannot be assigned; its listeners
// are disconnected instead.
void HttpApi::resetForTests() {
    State& s = state();
    QObject::disconnect(&s.connectPrinterCount, nullptr, nullptr, nullptr);
    s.printerIdMap.clear();
    s.printerIdStatusMap.clear();
    s.batchIdsList.clear();
    s.connectIdsList.clear();
    s.printerAllList.clear();
    s.connectedPrinterDpi.clear();
    s.selectedIds.clear();
    s.selected.clear();
    s.rowAt.clear();
}

namespace device_state {

const QList<qint64>& selectedIds() {
    return state().selectedIds;
}

bool isSelected(qint64 id) {
    return state().selected.contains(id);
}

const Item* row(qint64 id) {
    return mutableRow(state(), id);
}

QMetaObject::Connection onCount(const QObject* context, std::function<void(int count)> listener) {
    // Queued: a listener runs after the step that sent the count, and only while its context lives.
    return QObject::connect(&state().connectPrinterCount, &CountNotice::counted, context, std::move(listener),
                            Qt::QueuedConnection);
}

void emitCount() {
    State& s = state();
    emit s.connectPrinterCount.counted(int(s.batchIdsList.size()));
}

// Safe to repeat for a connected printer: the maps take the new handle and text, and the contains
// checks keep its id from entering a list twice.
void opened(qint64 id, const QString& handle, const QString& statusText) {
    State& s = state();
    s.printerIdMap.insert(id, handle);
    s.printerIdStatusMap.insert(id, statusText);
    if (!s.connectIdsList.contains(id)) s.connectIdsList.append(id);
    if (s.selected.contains(id) && !s.batchIdsList.contains(id)) s.batchIdsList.append(id);
    if (Item* item = mutableRow(s, id)) showConnection(*item, true, statusText);
}

void reopened(qint64 id, const QString& handle) {
    state().printerIdMap.insert(id, handle);
}

void select(qint64 id, bool ticked) {
    State& s = state();
    if (ticked) {
        if (!s.selected.contains(id)) {
            s.selected.insert(id);
            s.selectedIds.append(id);
        }
        if (s.connectIdsList.contains(id) && !s.batchIdsList.contains(id)) s.batchIdsList.append(id);
    } else {
        // The set tells whether the id was ticked, which saves scanning the list when it was not.
        if (s.selected.remove(id)) s.selectedIds.removeAll(id);
        s.batchIdsList.removeAll(id);
    }
    setChecked(s, id, ticked);
}

// With batch 3, 1, printers 1 to 3 connected and ids 2, 1, the ticks become 2, 1. The batch first
// loses 3, then gains 2 at its end, giving 1, 2. Repeated ids count once. ids must not be the list
// selectedIds() returns, which is cleared before ids is read.
void selectOnly(const QList<qint64>& ids) {
    State& s = state();
    // Has to run before the clear below, since the old ticks are the only record of which rows to
    // untick.
    for (const qint64 id : std::as_const(s.selectedIds)) setChecked(s, id, false);
    s.selectedIds.clear();
    s.selected.clear();
    for (const qint64 id : ids)
        if (!s.selected.contains(id)) {
            s.selected.insert(id);
            s.selectedIds.append(id);
            setChecked(s, id, true);
        }
    s.batchIdsList.removeIf([&s](qint64 id) { return !s.selected.contains(id); });
    // Taken after the removal, so it holds just the printers that stay. It needs no update in the
    // loop because selectedIds has no duplicates.
    const QSet<qint64> inBatch(s.batchIdsList.cbegin(), s.batchIdsList.cend());
    const QSet<qint64> connected(s.connectIdsList.cbegin(), s.connectIdsList.cend());
    for (const qint64 id : std::as_const(s.selectedIds))
        if (connected.contains(id) && !inBatch.contains(id)) s.batchIdsList.append(id);
}

void setStatusText(qint64 id, const QString& text) {
    State& s = state();
    s.printerIdStatusMap.insert(id, text);
    // The text is stored for any id, but a row that is not connected keeps its empty text.
    if (Item* item = mutableRow(s, id); item && s.connectIdsList.contains(id)) showConnection(*item, true, text);
}

// The tick is left alone, so a later opened() puts the printer back into the batch without a new
// selection.
void drop(qint64 id) {
    State& s = state();
    s.batchIdsList.removeAll(id);
    s.connectIdsList.removeAll(id);
    s.printerIdMap.remove(id);
    if (Item* item = mutableRow(s, id)) showConnection(*item, false, QString());
}

void replaceRows(QList<Item> rows) {
    State& s = state();
    const QSet<qint64> connected(s.connectIdsList.cbegin(), s.connectIdsList.cend());
    s.rowAt.clear();
    s.rowAt.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        Item& item = rows[i];
        const qint64 id = item.deviceRecord.id;
        const bool isConnected = connected.contains(id);
        // Overwrites whatever connection status and text the incoming row carried. The status map
        // also keeps texts of dropped printers, hence the check before it is read.
        showConnection(item, isConnected, isConnected ? s.printerIdStatusMap.value(id) : QString());
        item.checked = s.selected.contains(id);
        // The first row of an id is the one the writers keep in step.
        if (!s.rowAt.contains(id)) s.rowAt.insert(id, i);
    }
    // The index was filled with positions in rows; moving the list keeps its order, so they hold
    // for printerAllList too.
    s.printerAllList = std::move(rows);
}

void setResolution(const QString& dpi) {
    state().connectedPrinterDpi = dpi;
}

void clearSession() {
    State& s = state();
    s.connectIdsList.clear();
    s.batchIdsList.clear();
    s.printerIdMap.clear();
    s.selectedIds.clear();
    s.selected.clear();
    // Walks the rows themselves, not the index, so second rows of a repeated id are reset as well.
    for (Item& item : s.printerAllList) {
        showConnection(item, false, QString());
        item.checked = false;
    }
}

} // namespace device_state

} // namespace molv
