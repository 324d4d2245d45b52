// One printer row of the device list (the element of the device state's list of all printers) and
// the look-up of a row by its printer id.
#pragma once
#include "app/models/tb_device.h"

#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>

namespace molv {

struct Item {
    int status = 0; // 1 when connected
    QString statusText; // shown for a connected printer; empty otherwise
    bool checked = false;
    std::optional<QString> printerId; // the service handles live in the device state, not here
    TbDevice deviceRecord;

    // "sn:<sn>,version:<version>,serialNumber:<serialNumber>", missing values as empty texts.
    QString toString() const;
};

// No row, or more than one row, has the id.
class PrinterLookupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The one entry of `printerAllList` whose row has `id`. Throws PrinterLookupError otherwise.
Item getPrinterInfoById(qint64 id, const QList<Item>& printerAllList);

} // namespace molv
