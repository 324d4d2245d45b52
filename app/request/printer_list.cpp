/*
 * Asks the service for its usable printers and starts a detached close for each entry with a text
 * guid, which serves as the handle.
 */
#include "app/request/printer_list.h"

#include "app/request/promise.h"
#include "platform/engine/detach.h"

namespace molv::printer_list {

QCoro::Task<void> getConnectPrinterList() {
    const nlohmann::ordered_json list = co_await promise::getUsablePrinterList();
    // A failed request gives null here, which ends the task quietly.
    if (!list.is_array()) co_return;
    for (const auto& entry : list) {
        if (!entry.is_object()) continue;
        const auto guid = entry.find("guid");
        if (guid == entry.end() || !guid->is_string()) continue;
        molv::detach(promise::printerClose(QString::fromStdString(guid->get<std::string>())));
    }
}

} // namespace molv::printer_list
