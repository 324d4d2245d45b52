/*
 * Carries a call from one side of a named channel to the other as CBOR and brings the answer back
 * to an awaiting coroutine. invoke encodes the call, queues its delivery on the application's
 * event loop and suspends on a signal of a ReplySink it owns. The queued step looks up the
 * handler, and the state behind MethodReply posts the encoded result to that sink. Copies of a
 * reply share this state, whose destructor sends an error if nothing was sent before, so a silent
 * handler still resumes the coroutine.
 */
#include "platform/engine/method_channel.h"

#include "platform/engine/error_hook.h"

#include <QCborMap>
#include <QCoreApplication>
#include <QCoroSignal>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QTimer>

namespace molv {

namespace {

class ReplySink : public QObject {
    Q_OBJECT
signals:
    void replied(QByteArray bytes);
};

QMutex channelsMutex;
QHash<QString, MethodHandler>& handlers() {
    static QHash<QString, MethodHandler> h;
    return h;
}
// The prefix keeps the two sides of one channel apart in the shared map: channel "x" is stored as
// "p:x" for Platform and "a:x" for App.
QString handlerKey(const QString& channel, ChannelSide side) {
    return (side == ChannelSide::Platform ? QStringLiteral("p:") : QStringLiteral("a:")) + channel;
}

} // namespace

struct MethodReply::State {
    QPointer<ReplySink> sink;
    bool done = false;
    void send(const MethodResult& r) {
        if (done) return;
        done = true;
        // A call still queued when the application object goes is destroyed under Qt's lock of
        // the posted events: posting from here would wait for that lock forever. Nobody awaits
        // the reply any more by then.
        if (QCoreApplication::closingDown()) return;
        const QByteArray bytes = r.encode();
        // Queued, so that a handler which replies at once does not resume the awaiting coroutine
        // inside its own call. The sink is null when the coroutine that owned it has been
        // destroyed.
        if (sink)
            QMetaObject::invokeMethod(
                sink,
                [s = sink, bytes] {
                    if (s) emit s->replied(bytes);
                },
                Qt::QueuedConnection);
    }
    ~State() { send(MethodResult::error(QStringLiteral("no-reply"), QStringLiteral("the handler gave no reply"))); }
};

void MethodReply::operator()(const MethodResult& result) const {
    if (state_) state_->send(result);
}

QByteArray MethodResult::encode() const {
    QCborMap m;
    m.insert(QStringLiteral("kind"), static_cast<int>(kind));
    if (kind == Kind::Success) m.insert(QStringLiteral("value"), value);
    if (kind == Kind::Error) {
        m.insert(QStringLiteral("code"), errorCode);
        m.insert(QStringLiteral("message"), errorMessage);
    }
    return QCborValue(m).toCbor();
}

MethodResult MethodResult::decode(const QByteArray& bytes) {
    const QCborMap m = QCborValue::fromCbor(bytes).toMap();
    MethodResult r;
    r.kind = static_cast<Kind>(m.value(QStringLiteral("kind")).toInteger());
    r.value = m.value(QStringLiteral("value"));
    r.errorCode = m.value(QStringLiteral("code")).toString();
    r.errorMessage = m.value(QStringLiteral("message")).toString();
    return r;
}

QByteArray MethodChannels::encodeCall(const MethodCall& call) {
    QCborMap m;
    m.insert(QStringLiteral("method"), call.method);
    m.insert(QStringLiteral("args"), call.arguments);
    return QCborValue(m).toCbor();
}

MethodCall MethodChannels::decodeCall(const QByteArray& bytes) {
    const QCborMap m = QCborValue::fromCbor(bytes).toMap();
    return {m.value(QStringLiteral("method")).toString(), m.value(QStringLiteral("args"))};
}

void MethodChannels::setHandler(const QString& channel, ChannelSide side, MethodHandler handler) {
    QMutexLocker lock(&channelsMutex);
    if (handler)
        handlers().insert(handlerKey(channel, side), std::move(handler));
    else
        handlers().remove(handlerKey(channel, side));
}

QCoro::Task<MethodResult> MethodChannels::invoke(QString channel, ChannelSide from, QString method,
                                                 QCborValue arguments) {
    const ChannelSide to = from == ChannelSide::Platform ? ChannelSide::App : ChannelSide::Platform;
    const QByteArray callBytes = encodeCall({method, arguments});
    auto sink = std::make_unique<ReplySink>();
    auto state = std::make_shared<MethodReply::State>();
    state->sink = sink.get();

    // Delivered from the event loop so that a handler never runs inside its caller.
    QTimer::singleShot(0, qApp, [channel, to, callBytes, state]() mutable {
        MethodHandler handler;
        {
            QMutexLocker lock(&channelsMutex);
            handler = handlers().value(handlerKey(channel, to));
        }
        MethodReply reply(std::move(state));
        if (!handler) {
            reply(MethodResult::notImplemented());
            return;
        }
        try {
            handler(decodeCall(callBytes), reply);
        } catch (...) {
            reportError(std::current_exception());
            // If the handler had already replied before it threw, this error is dropped, because
            // the first reply has set done.
            reply(MethodResult::error(QStringLiteral("handler-error"), describeError(std::current_exception())));
        }
    });
    // Gives up invoke's own share of the state, so that only the queued call and the copies of the
    // reply keep it alive. Held across the co_await, it would keep the destructor from sending
    // "no-reply", and the coroutine would wait forever.
    state.reset();
    const QByteArray replyBytes = co_await qCoro(sink.get(), &ReplySink::replied);
    co_return MethodResult::decode(replyBytes);
}

} // namespace molv

#include "method_channel.moc"
