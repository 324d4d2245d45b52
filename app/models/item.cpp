/*
 * Describes a printer row in a short text and finds a row by its id, treating a duplicated id as
 * an error just like a missing one.
 */
#include "app/models/item.h"

namespace molv {

QString Item::toString() const {
    const auto& r = deviceRecord;
    return QStringLiteral("sn:") + r.sn.value_or(QString()) + QStringLiteral(",version:") +
           r.version.value_or(QString()) + QStringLiteral(",serialNumber:") + r.serialNumber.value_or(QString());
}

Item getPrinterInfoById(qint64 id, const QList<Item>& printerAllList) {
    const Item* found = nullptr;
    // The scan goes on after a hit, since only a full pass can show a second row with the same id.
    for (const Item& item : printerAllList) {
        if (item.deviceRecord.id != id) continue;
        if (found) throw PrinterLookupError("more than one printer row has the id " + std::to_string(id));
        found = &item;
    }
    if (!found) throw PrinterLookupError("no printer row has the id " + std::to_string(id));
    return *found;
}

} // namespace molv
