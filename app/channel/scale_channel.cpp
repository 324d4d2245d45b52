/*
 * Links the app and the scale driver in both directions. An incoming weightChangedCallback is
 * checked, printed, made into a shared WeightInfo and answered; weightChanged follows in a later
 * turn of the event loop. The outgoing zero and tare commands go through command(), which throws
 * unless the channel succeeds with an integer.
 */
#include "app/channel/scale_channel.h"

#include "app/tool/console.h"
#include "platform/engine/method_channel.h"

#include <QCborMap>
#include <QPointer>
#include <QTimer>
#include <cmath>
#include <stdexcept>

namespace molv {

namespace {

QCborValue field(const QCborMap& args, const char* key) {
    return args.value(QLatin1String(key));
}

QCborValue required(const QCborMap& args, const char* key, bool (QCborValue::*isType)() const) {
    QCborValue v = field(args, key);
    // isType is one of QCborValue's own tests, such as isString. A missing key yields an undefined
    // value, which fails isString and isBool alike, so one check covers both absent and mistyped
    // fields.
    if (!(v.*isType)()) throw std::runtime_error(std::string("weightChangedCallback: bad or missing ") + key);
    return v;
}

// Weights are decimal texts in the C locale; anything unreadable, NaN or infinite counts as 0.
double weight(const QCborMap& args, const char* key) {
    const QCborValue v = field(args, key);
    if (!v.isString()) return 0;
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    // " 12.50 " gives 12.5, while "12,5" fails to parse and "inf" parses but is not finite, so
    // both give 0. A weight sent as a CBOR number has already returned 0 above.
    return ok && std::isfinite(d) ? d : 0;
}

QCoro::Task<qint64> command(QString method) {
    const MethodResult r = co_await MethodChannels::invoke(ScaleChannel::kName, ChannelSide::App, method);
    if (!r.ok())
        throw std::runtime_error(("scale " + method + " failed: " + r.errorCode + " " + r.errorMessage).toStdString());
    if (!r.value.isInteger()) throw std::runtime_error(("scale " + method + " gave no integer").toStdString());
    co_return r.value.toInteger();
}

} // namespace

ScaleChannel& ScaleChannel::instance() {
    // The handler captures this, so the object is never deleted and the pointer stays valid.
    static ScaleChannel* channel = new ScaleChannel; // lives until the process ends
    return *channel;
}

ScaleChannel::ScaleChannel() {
    init();
}

void ScaleChannel::init() {
    MethodChannels::setHandler(kName, ChannelSide::App, [this](const MethodCall& call, const MethodReply& reply) {
        if (call.method != QLatin1String("weightChangedCallback")) {
            reply(MethodResult::notImplemented());
            return;
        }
        // Arguments that are not a map become an empty one, and the first required() then throws.
        const QCborMap args = call.arguments.toMap();
        const QString status = required(args, "status", &QCborValue::isString).toString();
        const bool zero = required(args, "zero", &QCborValue::isBool).toBool();
        const QString unit = required(args, "unit", &QCborValue::isString).toString();
        const double net = weight(args, "netWeight");
        const double tare = weight(args, "tareWeight");
        const double gross = weight(args, "grossWeight");
        const QCborValue mode = field(args, "mode");
        console::print(
            QStringLiteral("mode: %1-status: %2-zero: %3-unit: %4-netWeight: %5-tareWeight: %6-grossWeight: %7")
                .arg(mode.toString(), status, zero ? QStringLiteral("true") : QStringLiteral("false"), unit)
                .arg(net)
                .arg(tare)
                .arg(gross));
        // Tested after the print, so a reading without a mode still shows in the console, with
        // that field empty, before it is refused.
        if (!mode.isString()) throw std::runtime_error("weightChangedCallback: bad or missing mode");
        // The gross weight is only printed, not handed on. Listeners share one const object, so
        // none can change what another sees.
        auto reading = std::make_shared<const WeightInfo>(WeightInfo{mode.toString(), unit, net, tare});
        reply(MethodResult::success());
        // Listeners hear of it after this step.
        QTimer::singleShot(0, this, [this, reading] { emit weightChanged(reading); });
    });
}

QCoro::Task<void> ScaleChannel::zero() {
    const qint64 answer = co_await command(QStringLiteral("zero"));
    console::print(QStringLiteral("归零结果: ") + QString::number(answer));
}

QCoro::Task<void> ScaleChannel::tare() {
    const qint64 answer = co_await command(QStringLiteral("tare"));
    console::print(QStringLiteral("tare去皮结果: ") + QString::number(answer));
}

QCoro::Task<void> ScaleChannel::exitTare() {
    co_await MethodChannels::invoke(kName, ChannelSide::App, QStringLiteral("exitTare"));
}

} // namespace molv
