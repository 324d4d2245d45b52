// Closing every printer the device service holds open (window close, restart, log-out).
#pragma once
#include <QCoroTask>

namespace molv::printer_list {

// Sends a close for each listed printer that has a "guid", without waiting for the replies.
// Changes nothing in the device state.
QCoro::Task<void> getConnectPrinterList();

} // namespace molv::printer_list
