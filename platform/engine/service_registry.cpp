/*
 * Holds the services in one map from name to type-erased pointer, with one mutex around its use.
 * Setting a null service removes the name. A lookup hands out a shared pointer, so a service
 * replaced or cleared meanwhile lives on while a caller holds it.
 */
#include "platform/engine/service_registry.h"

#include <map>
#include <mutex>

namespace molv {
namespace {
std::mutex registryMutex;
std::map<std::string, std::shared_ptr<void>>& services() {
    static std::map<std::string, std::shared_ptr<void>> s;
    return s;
}
} // namespace

void ServiceRegistry::setRaw(const std::string& name, std::shared_ptr<void> service) {
    std::lock_guard lock(registryMutex);
    if (service)
        services()[name] = std::move(service);
    else
        services().erase(name);
}

std::shared_ptr<void> ServiceRegistry::getRaw(const std::string& name) {
    std::lock_guard lock(registryMutex);
    auto it = services().find(name);
    return it == services().end() ? nullptr : it->second;
}

void ServiceRegistry::clear() {
    std::lock_guard lock(registryMutex);
    services().clear();
}

} // namespace molv
