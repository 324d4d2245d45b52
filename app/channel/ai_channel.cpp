/*
 * Sends two calls to the runner and turns each answer into a plain value. An answer of the wrong
 * type is treated like a failed call: describe() words the reason for the console, and the caller
 * gets false or -1.
 */
#include "app/channel/ai_channel.h"

#include "app/tool/console.h"
#include "platform/engine/method_channel.h"

namespace molv {

namespace {
QString describe(const MethodResult& r) {
    switch (r.kind) {
    case MethodResult::Kind::NotImplemented: return QStringLiteral("not implemented");
    case MethodResult::Kind::Error: return r.errorCode + QStringLiteral(": ") + r.errorMessage;
    // Callers come here only after their own check failed, so a success at this point carried a
    // value of the wrong type.
    case MethodResult::Kind::Success: return QStringLiteral("unexpected answer");
    }
    return {};
}
} // namespace

AiChannel& AiChannel::instance() {
    static AiChannel channel;
    return channel;
}

QCoro::Task<bool> AiChannel::getServiceStatus() {
    const MethodResult r = co_await MethodChannels::invoke(kName, ChannelSide::App, QStringLiteral("IsServiceRunning"));
    if (r.ok() && r.value.isBool()) co_return r.value.toBool();
    console::print(QStringLiteral("get status kwd service error:") + describe(r));
    co_return false;
}

QCoro::Task<int> AiChannel::InstallService() {
    const MethodResult r = co_await MethodChannels::invoke(kName, ChannelSide::App, QStringLiteral("InstallService"));
    if (r.ok() && r.value.isInteger()) co_return static_cast<int>(r.value.toInteger());
    console::print(QStringLiteral("reStart kwd service error:") + describe(r));
    co_return -1;
}

} // namespace molv
