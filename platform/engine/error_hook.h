// The process-wide hook that receives every uncaught error: from event handlers, detached tasks and
// channel handlers. The app installs its own handler at start-up; until then errors go to stderr.
#pragma once
#include "platform/engine/export.h"

#include <QString>
#include <exception>
#include <functional>

namespace molv {

using ErrorHandler = std::function<void(const QString& message)>;

MOLV_ENGINE_EXPORT void setErrorHandler(ErrorHandler handler);
// Hands an error to the installed handler. Never throws.
MOLV_ENGINE_EXPORT void reportError(std::exception_ptr error) noexcept;
MOLV_ENGINE_EXPORT QString describeError(std::exception_ptr error);

} // namespace molv
