// The process-wide hook that receives every uncaught error: from event handlers, detached tasks and
// channel handlers. The app installs its own handler at start-up; until then errors go to stderr.
#pragma once
#include "platform/engine/export.h"

#include <QString>
#include <exception>
#include <functional>

namespace molv {

using ErrorHandler = std::function<void(const QString& message)>;

// Where an uncaught error was caught: in the delivery of an event (building, painting, input,
// timers), or anywhere else (a detached task, a channel handler).
enum class ErrorSource { event, task };

MOLV_ENGINE_EXPORT void setErrorHandler(ErrorHandler handler);
// A handler of its own for errors caught in event delivery; without one they go to the handler above.
MOLV_ENGINE_EXPORT void setEventErrorHandler(ErrorHandler handler);
// Hands an error to the installed handler. Never throws. Called from inside the catch block, so
// that a handler can take the stack of the catch site.
MOLV_ENGINE_EXPORT void reportError(std::exception_ptr error, ErrorSource source = ErrorSource::task) noexcept;
MOLV_ENGINE_EXPORT QString describeError(std::exception_ptr error);

} // namespace molv
