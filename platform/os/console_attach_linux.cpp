#include "platform/os/console_attach.h"

namespace molv::os {

// A Linux program inherits the terminal or the pipes of whoever started it.
void attachToConsole() {}
void OpenDebugConsole() {}

} // namespace molv::os
