// The app's end of the service channel "kwd.channel": asks the runner about the device service.
#pragma once
#include <QCoroTask>

namespace molv {

class AiChannel {
public:
    static inline const QString kName = QStringLiteral("kwd.channel");
    static AiChannel& instance();

    // "IsServiceRunning"; false for every failure.
    QCoro::Task<bool> getServiceStatus();
    // "InstallService"; -1 for every failure.
    QCoro::Task<int> InstallService();

private:
    AiChannel() = default;
};

} // namespace molv
