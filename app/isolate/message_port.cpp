/*
 * Carries messages into the receiving port's thread, where they queue in inbox_ until first()
 * takes them.
 */
#include "app/isolate/message_port.h"

#include <QCoroSignal>
#include <QMetaObject>

namespace molv::isolate {

void SendPort::send(QVariant message) const {
    ReceivePort* target = target_.data();
    if (!target) return;
    QMetaObject::invokeMethod(
        target, [target, message = std::move(message)]() mutable { target->deliver(std::move(message)); },
        Qt::QueuedConnection);
}

void ReceivePort::deliver(QVariant message) {
    // Stored before the signal, so a message that comes before first() is called is returned
    // without waiting.
    inbox_.push_back(std::move(message));
    emit received();
}

QCoro::Task<QVariant> ReceivePort::first() {
    QPointer<ReceivePort> self(this);
    while (self && inbox_.empty()) co_await qCoro(this, &ReceivePort::received);
    // The port was destroyed during the wait, so inbox_ is gone.
    if (!self) co_return QVariant();
    QVariant message = std::move(inbox_.front());
    inbox_.pop_front();
    co_return message;
}

} // namespace molv::isolate
