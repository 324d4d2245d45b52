/*
 * Asks the platform's file-dialog service for one file and turns a cancelled choice, a missing
 * service or a std::exception into an empty path.
 */
#include "app/tool/file.h"

#include "app/tool/log.h"
#include "platform/engine/platform_services.h"
#include "platform/engine/service_registry.h"

#include <stdexcept>

namespace molv::file {

// The list is taken by value because the coroutine outlives the call while the dialog is open.
QCoro::Task<QString> importFile(QStringList extensions) {
    try {
        auto dialog = ServiceRegistry::get<FileDialogService>();
        if (!dialog) throw std::runtime_error("no file dialog service");
        const QStringList chosen = co_await dialog->openFiles(extensions, false);
        co_return chosen.isEmpty() ? QString() : chosen.first();
    } catch (const std::exception& e) {
        log::debugLog(e);
        co_return QString();
    }
}

} // namespace molv::file
