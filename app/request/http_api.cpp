#include "app/request/http_api.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace molv {
namespace {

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
    CountBroadcast connectPrinterCount;
    QString connectedPrinterDpi;
};

State& state() {
    assertUiThread();
    static State s;
    return s;
}

} // namespace

CountBroadcast::Subscription& CountBroadcast::Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        cancel();
        slot_ = std::move(other.slot_);
    }
    return *this;
}

void CountBroadcast::Subscription::cancel() {
    if (!slot_) return;
    slot_->alive = false;
    slot_->listener = nullptr;
    slot_.reset();
}

CountBroadcast::Subscription CountBroadcast::listen(Listener listener) {
    auto slot = std::make_shared<Subscription::Slot>();
    slot->listener = std::move(listener);
    std::erase_if(slots_, [](const auto& weak) { return weak.expired(); });
    slots_.push_back(slot);
    return Subscription(std::move(slot));
}

void CountBroadcast::add(int value) {
    // The receivers are those subscribed now; each is called later, unless it has gone meanwhile.
    std::vector<std::shared_ptr<Subscription::Slot>> receivers;
    for (const auto& weak : slots_)
        if (auto slot = weak.lock(); slot && slot->alive) receivers.push_back(std::move(slot));
    if (receivers.empty()) return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app,
        [receivers = std::move(receivers), value] {
            for (const auto& slot : receivers)
                if (slot->alive && slot->listener) {
                    const Listener listener = slot->listener; // the listener may cancel itself
                    listener(value);
                }
        },
        Qt::QueuedConnection);
}

int CountBroadcast::listenerCount() const {
    int n = 0;
    for (const auto& weak : slots_)
        if (auto slot = weak.lock(); slot && slot->alive) ++n;
    return n;
}

QMap<qint64, QString>& HttpApi::printerIdMap() {
    return state().printerIdMap;
}
QMap<qint64, QString>& HttpApi::printerIdStatusMap() {
    return state().printerIdStatusMap;
}
QList<qint64>& HttpApi::batchIdsList() {
    return state().batchIdsList;
}
QList<qint64>& HttpApi::connectIdsList() {
    return state().connectIdsList;
}
QList<Item>& HttpApi::printerAllList() {
    return state().printerAllList;
}
CountBroadcast& HttpApi::connectPrinterCount() {
    return state().connectPrinterCount;
}
QString& HttpApi::connectedPrinterDpi() {
    return state().connectedPrinterDpi;
}

void HttpApi::emitCount() {
    State& s = state();
    s.connectPrinterCount.add(static_cast<int>(s.batchIdsList.size()));
}

void HttpApi::dropPrinter(qint64 id) {
    State& s = state();
    s.batchIdsList.removeOne(id);
    s.connectIdsList.removeOne(id);
    s.printerIdMap.remove(id);
}

void HttpApi::resetForTests() {
    State& s = state();
    s.printerIdMap.clear();
    s.printerIdStatusMap.clear();
    s.batchIdsList.clear();
    s.connectIdsList.clear();
    s.printerAllList.clear();
    s.connectPrinterCount = CountBroadcast();
    s.connectedPrinterDpi.clear();
}

} // namespace molv
