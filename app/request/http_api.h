// The process-wide device state of the device link: which printers are open under which handle,
// which are connected and selected for batch work, and the notice of how many are selected.
// UI thread only (checked in debug builds); the status-check worker gets copies in a message.
#pragma once
#include "app/models/item.h"

#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace molv {

// A broadcast of integers: a listener gets the values sent while it is subscribed, never an
// earlier one, and each value is delivered from the event loop after the sending step has finished.
class CountBroadcast {
public:
    using Listener = std::function<void(int)>;

    // Unsubscribes when it goes; values already sent but not yet delivered are dropped for it.
    class Subscription {
    public:
        Subscription() = default;
        ~Subscription() { cancel(); }
        Subscription(Subscription&& other) noexcept : slot_(std::move(other.slot_)) {}
        Subscription& operator=(Subscription&& other) noexcept;
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        void cancel();
        bool active() const { return slot_ != nullptr; }

    private:
        friend class CountBroadcast;
        struct Slot {
            Listener listener;
            bool alive = true;
        };
        explicit Subscription(std::shared_ptr<Slot> slot) : slot_(std::move(slot)) {}
        std::shared_ptr<Slot> slot_;
    };

    [[nodiscard]] Subscription listen(Listener listener);
    void add(int value);
    int listenerCount() const;

private:
    std::vector<std::weak_ptr<Subscription::Slot>> slots_;
};

class HttpApi {
public:
    HttpApi() = delete;

    // Device id to the handle the device service gave at PrinterOpen; no entry: not open.
    static QMap<qint64, QString>& printerIdMap();
    // Device id to its last status text; never pruned.
    static QMap<qint64, QString>& printerIdStatusMap();
    // Connected and selected printers: the target of every batch; its length is the count notice.
    static QList<qint64>& batchIdsList();
    // Every connected printer, selected or not.
    static QList<qint64>& connectIdsList();
    // The device list's rows.
    static QList<Item>& printerAllList();
    static CountBroadcast& connectPrinterCount();
    // Dots per inch of the connected model as decimal text; empty or "0": none.
    static QString& connectedPrinterDpi();

    // Sends the current length of batchIdsList on the count notice.
    static void emitCount();
    // Drops a printer from batchIdsList, connectIdsList and printerIdMap together (first
    // occurrence in each list); its status text stays.
    static void dropPrinter(qint64 id);
    // Back to the initial values with no listeners left (tests).
    static void resetForTests();
};

} // namespace molv
