// Named method channels between the platform side (runner, services) and the app side. A call
// crosses as CBOR bytes, so bool, integer, real, text, list and map keep their types and neither
// side holds the other's objects. Every call gets exactly one reply.
#pragma once
#include "platform/engine/export.h"

#include <QCborValue>
#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>

namespace molv {

enum class ChannelSide { Platform, App };

struct MethodCall {
    QString method;
    QCborValue arguments;
};

struct MethodResult {
    enum class Kind { Success, Error, NotImplemented };
    Kind kind = Kind::NotImplemented;
    QCborValue value; // Success
    QString errorCode; // Error
    QString errorMessage; // Error

    static MethodResult success(QCborValue v = {}) { return {Kind::Success, std::move(v), {}, {}}; }
    static MethodResult error(QString code, QString message) {
        return {Kind::Error, {}, std::move(code), std::move(message)};
    }
    static MethodResult notImplemented() { return {}; }
    bool ok() const { return kind == Kind::Success; }

    QByteArray encode() const;
    static MethodResult decode(const QByteArray& bytes);
};

// Handed to a handler; the first reply counts, later ones are ignored. A reply that is never
// given is answered with the error "no-reply" when the last copy goes away.
class MOLV_ENGINE_EXPORT MethodReply {
public:
    void operator()(const MethodResult& result) const;
    struct State;
    explicit MethodReply(std::shared_ptr<State> state) : state_(std::move(state)) {}

private:
    std::shared_ptr<State> state_;
};

using MethodHandler = std::function<void(const MethodCall& call, MethodReply reply)>;

class MOLV_ENGINE_EXPORT MethodChannels {
public:
    // Installs (or, with an empty handler, removes) the handler of one side of a channel.
    static void setHandler(const QString& channel, ChannelSide side, MethodHandler handler);
    // Calls a method on the other side of the channel. The handler runs on the UI thread from the
    // event loop, never inside this call. A side without a handler answers "not implemented".
    static QCoro::Task<MethodResult> invoke(QString channel, ChannelSide from, QString method,
                                            QCborValue arguments = {});
    static QByteArray encodeCall(const MethodCall& call);
    static MethodCall decodeCall(const QByteArray& bytes);
};

} // namespace molv
