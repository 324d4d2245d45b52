// The real signature check and installer launch over platform/os: one object behind both services,
// so that the file the check held is the one the launch starts.
#pragma once
#include "platform/engine/platform_services.h"

#include <memory>

namespace molv {

namespace os {
class HeldInstaller;
}

class OsInstallerServices : public SignatureCheckService, public InstallerLaunchService {
public:
    // The time limit of a check (its programs on Linux, the whole wait on Windows).
    static constexpr const char* kCheckTimeout = "help.signatureCheck";

    QCoro::Task<SignatureCheck> check(QString path) override;
    QString launch(QString path) override;

private:
    std::shared_ptr<os::HeldInstaller> held_;
};

// Registers the object under both service names.
void RegisterInstallerServices();

} // namespace molv
