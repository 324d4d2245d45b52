// The Wi-Fi network name for the settings form's "scanWifi" button: the registered platform
// service when there is one, else the operating system asked on a worker thread.
#pragma once
#include <QCoroTask>
#include <QString>
#include <optional>

namespace molv::wifi {

QCoro::Task<std::optional<QString>> currentWifiName();

} // namespace molv::wifi
