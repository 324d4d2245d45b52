/*
 * Looks each id up by a scan of the device list, where the first match wins, and puts the names
 * found before a notice's text.
 */
#include "app/request/printer_name.h"

#include "app/request/http_api.h"

namespace molv {

QString printerName(qint64 id) {
    for (const Item& item : HttpApi::printerAllList())
        if (item.deviceRecord.id == id) return item.deviceRecord.name;
    return QString::number(id);
}

QStringList printerNames(const QList<qint64>& ids) {
    QStringList names;
    names.reserve(ids.size());
    for (const qint64 id : ids) names << printerName(id);
    return names;
}

// Names A and B with the text "offline" give "A, B: offline".
QString namedNotice(const QStringList& names, const QString& text) {
    return names.join(QStringLiteral(", ")) + QStringLiteral(": ") + text;
}

QString namedNotice(qint64 printer, const QString& text) {
    return namedNotice(QStringList{printerName(printer)}, text);
}

} // namespace molv
