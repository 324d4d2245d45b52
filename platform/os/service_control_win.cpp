/*
 * Carries out the service-control steps with the Win32 service API, keeping one manager handle and
 * one service handle. The manager must be opened before the service; without a service handle a
 * query gives nothing and a start does nothing. Closing resets the handle to null, so repeated
 * closes are harmless and the destructor can clean up after any early exit.
 */
#include "platform/os/service_control.h"

#include <windows.h>

namespace molv::os {
namespace {

class ScmServiceControl : public ServiceControl {
public:
    ~ScmServiceControl() override {
        closeService();
        closeManager();
    }
    bool openManager() override {
        // Releases a handle from an earlier open, which would leak when overwritten.
        closeManager();
        manager_ = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
        return manager_ != nullptr;
    }
    bool openService(const std::string& name) override {
        closeService();
        if (!manager_) return false;
        service_ = OpenServiceA(manager_, name.c_str(), SERVICE_QUERY_STATUS | SERVICE_START | SERVICE_STOP);
        return service_ != nullptr;
    }
    std::optional<ServiceState> queryState() override {
        SERVICE_STATUS status{};
        if (!service_ || !QueryServiceStatus(service_, &status)) return std::nullopt;
        // The cast works because ServiceState uses the numbers of the Windows constants, from
        // SERVICE_STOPPED = 1 to SERVICE_PAUSED = 7.
        return static_cast<ServiceState>(status.dwCurrentState);
    }
    void start() override {
        if (service_) StartServiceA(service_, 0, nullptr);
    }
    void pause(std::chrono::milliseconds duration) override { Sleep(static_cast<DWORD>(duration.count())); }
    void closeService() override {
        if (service_) CloseServiceHandle(service_);
        service_ = nullptr;
    }
    void closeManager() override {
        if (manager_) CloseServiceHandle(manager_);
        manager_ = nullptr;
    }

private:
    SC_HANDLE manager_ = nullptr;
    SC_HANDLE service_ = nullptr;
};

} // namespace

std::unique_ptr<ServiceControl> makeSystemServiceControl() {
    return std::make_unique<ScmServiceControl>();
}

} // namespace molv::os
