// Starting the local device service: a policy over a small control interface, so the same rules run
// against the Windows service control manager and against fakes in tests.
#pragma once
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>

namespace molv::os {

// The service states as the Windows service control manager reports them.
enum class ServiceState {
    Stopped = 1,
    StartPending = 2,
    StopPending = 3,
    Running = 4,
    ContinuePending = 5,
    PausePending = 6,
    Paused = 7,
};

class ServiceControl {
public:
    virtual ~ServiceControl() = default;
    // The manager of the local computer with full access (needs administrator rights).
    virtual bool openManager() = 0;
    // The service by name, with the rights to query its status, start it and stop it.
    virtual bool openService(const std::string& name) = 0;
    // Empty when the query fails.
    virtual std::optional<ServiceState> queryState() = 0;
    // Asks for a start with no arguments; the answer is not examined.
    virtual void start() = 0;
    virtual void pause(std::chrono::milliseconds duration) = 0;
    virtual void closeService() = 0;
    virtual void closeManager() = 0;
};

// The system's control: the service control manager on Windows; elsewhere a control whose manager
// never opens, so a start is silently skipped.
std::unique_ptr<ServiceControl> makeSystemServiceControl();

inline constexpr int kServiceStartPasses = 10;
inline constexpr std::chrono::milliseconds kServiceStartPause{500};

// Starts a stopped service and polls it until it runs, at most kServiceStartPasses pauses. True only
// when the service was found stopped at the first query, whether or not it then came up. Every
// failure is silent.
bool StartServiceAndWait(ServiceControl& control, const std::string& name,
                         std::chrono::milliseconds pause = kServiceStartPause);

using ServiceControlFactory = std::function<std::unique_ptr<ServiceControl>()>;

// Runs StartServiceAndWait on a worker thread, at most one at a time: while a start is still running,
// a second request gets that start's future instead of a new worker. A single start request can
// block far longer than the pauses (the manager waits for the service to report), so callers wait
// on the future for a bounded time and go on; the detached worker closes its own handles.
std::shared_future<bool> startServiceInBackground(std::string name, ServiceControlFactory makeControl,
                                                  std::chrono::milliseconds pause = kServiceStartPause);

} // namespace molv::os
