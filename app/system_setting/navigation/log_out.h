// The menu column's exit: the session ends and the login page replaces the stack.
#pragma once

class QWidget;

namespace molv::log_out {

// Closes what the service holds, empties the device state and the device list's ticks, shows the
// login page, says "退出成功" and stops the store client. The logged-in user's row and the current
// model configuration stay until the next login replaces them.
void logOut(QWidget* context);

} // namespace molv::log_out
