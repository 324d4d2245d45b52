// The name by which a notice names a printer of the device list.
#pragma once
#include <QString>

namespace molv {

// The stored name of the device list's row of this id, or the id as text when no row has it: a
// notice about a printer always names it.
QString printerName(qint64 id);

} // namespace molv
