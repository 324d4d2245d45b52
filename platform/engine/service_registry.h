// The registry of platform services (file dialogs, serial ports, URL launcher, data protection, ...).
// The runner registers the real ones; tests register fakes. Services are looked up by a name that
// each interface declares as `static constexpr const char* serviceName`.
#pragma once
#include "platform/engine/export.h"

#include <memory>
#include <string>

namespace molv {

class MOLV_ENGINE_EXPORT ServiceRegistry {
public:
    template <typename Interface>
    static void set(std::shared_ptr<Interface> service) {
        setRaw(Interface::serviceName, std::static_pointer_cast<void>(std::move(service)));
    }
    template <typename Interface>
    static std::shared_ptr<Interface> get() {
        return std::static_pointer_cast<Interface>(getRaw(Interface::serviceName));
    }
    static void clear();

private:
    static void setRaw(const std::string& name, std::shared_ptr<void> service);
    static std::shared_ptr<void> getRaw(const std::string& name);
};

} // namespace molv
