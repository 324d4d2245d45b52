// The resolution of one printer, read through the "DPI" entry of the current model
// configuration's basic settings.
#pragma once
#include <QCoroTask>
#include <QString>

namespace molv {

// Dots per inch as decimal text; "0" when the printer answers with empty data; the empty text
// without a "DPI" entry, without a reply or for a non-zero code. Never throws, never logs the data.
QCoro::Task<QString> readDpiByConfig(QString handle);

} // namespace molv
