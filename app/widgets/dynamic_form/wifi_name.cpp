#include "app/widgets/dynamic_form/wifi_name.h"

#include "platform/engine/platform_services.h"
#include "platform/engine/service_registry.h"
#include "platform/os/wifi_name.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace molv::wifi {

QCoro::Task<std::optional<QString>> currentWifiName() {
    if (auto service = ServiceRegistry::get<WifiNameService>()) {
        std::optional<QString> name = co_await service->wifiName();
        co_return name;
    }
    // nmcli or the WLAN API may take a while: never on the UI thread.
    QFuture<std::optional<std::string>> lookup = QtConcurrent::run([] { return os::currentWifiName(); });
    const std::optional<std::string> name = co_await lookup;
    if (!name) co_return std::nullopt;
    co_return QString::fromStdString(*name);
}

} // namespace molv::wifi
