#include "platform/os/service_control.h"

#include <mutex>
#include <thread>

namespace molv::os {

bool StartServiceAndWait(ServiceControl& control, const std::string& name, std::chrono::milliseconds pause) {
    if (!control.openManager()) return false;
    if (!control.openService(name)) {
        control.closeManager();
        return false;
    }
    bool foundStopped = false;
    const auto first = control.queryState();
    if (first && *first == ServiceState::Stopped) {
        foundStopped = true;
        for (int pass = 0; pass < kServiceStartPasses; ++pass) {
            const auto state = control.queryState();
            if (!state || *state == ServiceState::Running) break;
            // A start that failed leaves the service stopped: ask again on the next pass.
            if (*state == ServiceState::Stopped) control.start();
            control.pause(pause);
        }
    }
    control.closeService();
    control.closeManager();
    return foundStopped;
}

namespace {
std::mutex backgroundMutex;
std::shared_future<bool>& currentStart() {
    static std::shared_future<bool> current;
    return current;
}
// The worker of the last start. It is joined (it has set its result, so it is ending) before the next
// one is made: wine can deadlock making a thread while another one ends. Never destroyed, so a worker
// still running at exit is not a joinable std::thread going out of scope.
std::thread& lastWorker() {
    static auto* worker = new std::thread;
    return *worker;
}
} // namespace

std::shared_future<bool> startServiceInBackground(std::string name, ServiceControlFactory makeControl,
                                                  std::chrono::milliseconds pause) {
    std::lock_guard lock(backgroundMutex);
    auto& current = currentStart();
    if (current.valid() && current.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return current;
    std::promise<bool> promise;
    current = promise.get_future().share();
    auto& worker = lastWorker();
    if (worker.joinable()) worker.join();
    // The worker owns everything it touches, so it may outlive every caller.
    worker = std::thread(
        [name = std::move(name), makeControl = std::move(makeControl), pause, promise = std::move(promise)]() mutable {
            bool result = false;
            try {
                if (auto control = makeControl()) result = StartServiceAndWait(*control, name, pause);
            } catch (...) {
                // Failures of the service start are silent.
            }
            // The result is the worker's last act, so that the next start's join waits for nothing.
            makeControl = nullptr;
            name.clear();
            promise.set_value(result);
        });
    return current;
}

} // namespace molv::os
