/*
 * Starts the device service in the background and answers the app's requests to start it. At
 * launch the calling thread itself waits for a bounded time; a request over the channel waits on a
 * pool thread and is answered when its coroutine resumes. Both ways ignore whether the wait ran
 * out.
 */
#include "runner/service_channel.h"

#include "platform/engine/detach.h"
#include "platform/engine/settings.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <cstdio>
#include <mutex>

namespace molv {

namespace {

// Guards the function-local factory below; factory() does not lock, so its callers must.
std::mutex factoryMutex;
os::ServiceControlFactory& factory() {
    static os::ServiceControlFactory f = os::makeSystemServiceControl;
    return f;
}
// Returns a copy, so the lock is not held while a control is made or used.
os::ServiceControlFactory currentFactory() {
    std::lock_guard lock(factoryMutex);
    return factory();
}

void printLine(const QString& line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::chrono::milliseconds startPause() {
    return std::chrono::milliseconds(Settings::instance().timeoutMs(QStringLiteral("service_start_pause"), 500));
}
std::chrono::milliseconds startWait() {
    return std::chrono::milliseconds(Settings::instance().timeoutMs(QStringLiteral("service_start_wait"), 5000));
}

// The window stays responsive: the wait happens on a pool thread, the reply comes afterwards.
QCoro::Task<void> answerStartService(MethodReply reply) {
    auto started = os::startServiceInBackground(kServiceName, currentFactory(), startPause());
    const auto bound = startWait();
    // A named future: g++ 12 destroys a lambda temporary inside a co_await expression twice.
    QFuture<void> waited = QtConcurrent::run([started, bound] { started.wait_for(bound); });
    co_await waited;
    reply(MethodResult::success(QCborValue(1)));
}

} // namespace

// An empty factory brings back the system's control, which lets a test undo its replacement.
void setServiceControlFactory(os::ServiceControlFactory makeControl) {
    std::lock_guard lock(factoryMutex);
    factory() = makeControl ? std::move(makeControl) : os::ServiceControlFactory(os::makeSystemServiceControl);
}

// runConsole calls this before it loads the settings, so the bound comes from constants, not from
// startPause and startWait.
void startServiceBounded(os::ServiceControlFactory makeControl) {
    os::startServiceInBackground(kServiceName, std::move(makeControl), os::kServiceStartPause)
        .wait_for(os::kServiceStartPasses * os::kServiceStartPause);
}

void SetUpServiceChannel() {
    printLine(QStringLiteral("===== printer_initialize ======="));
    printLine(QString());
    MethodChannels::setHandler(kServiceChannel, ChannelSide::Platform, [](const MethodCall& call, MethodReply reply) {
        printLine(call.method);
        HandleServiceChannelCall(call, std::move(reply));
    });
}

void HandleServiceChannelCall(const MethodCall& call, MethodReply reply) {
    if (call.method == QLatin1String("startService")) {
        printLine(QStringLiteral("PCSUnitFlag : "));
        // The handler returns at once; the detached coroutine owns the reply until it answers.
        detach(answerStartService(std::move(reply)));
        return;
    }
    reply(MethodResult::notImplemented());
}

} // namespace molv
