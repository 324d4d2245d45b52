// Message ports between threads: a receive port lives on the thread that opens it; its send end
// is a copyable handle that any thread may use. Every message is a copy (a QVariant value), so
// neither side ever holds the other's objects.
#pragma once
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <deque>

namespace molv::isolate {

class ReceivePort;

class SendPort {
public:
    SendPort() = default;
    // Posts a copy of the message to the port's thread; nothing happens when the port is closed.
    void send(QVariant message) const;
    bool isValid() const { return !target_.isNull(); }

private:
    friend class ReceivePort;
    explicit SendPort(ReceivePort* target) : target_(target) {}
    QPointer<ReceivePort> target_;
};

class ReceivePort : public QObject {
    Q_OBJECT
public:
    ReceivePort() = default;
    SendPort sendPort() { return SendPort(this); }
    // The next message, in arrival order; awaited on the port's own thread.
    QCoro::Task<QVariant> first();

signals:
    void received();

private:
    friend class SendPort;
    void deliver(QVariant message);
    std::deque<QVariant> inbox_;
};

} // namespace molv::isolate

Q_DECLARE_METATYPE(molv::isolate::SendPort)
