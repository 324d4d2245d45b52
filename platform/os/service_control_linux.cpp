#include "platform/os/service_control.h"

namespace molv::os {
namespace {

// There is no service control manager here: the device service is started by whoever runs it.
class NoServiceManager : public ServiceControl {
public:
    bool openManager() override { return false; }
    bool openService(const std::string&) override { return false; }
    std::optional<ServiceState> queryState() override { return std::nullopt; }
    void start() override {}
    void pause(std::chrono::milliseconds) override {}
    void closeService() override {}
    void closeManager() override {}
};

} // namespace

std::unique_ptr<ServiceControl> makeSystemServiceControl() {
    return std::make_unique<NoServiceManager>();
}

} // namespace molv::os
