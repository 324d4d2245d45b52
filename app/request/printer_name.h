// The name by which a notice names a printer of the device list, and the form of a notice that
// names what it is about.
#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace molv {

// The stored name of the device list's row of this id, or the id as text when no row has it: a
// notice about a printer always names it.
QString printerName(qint64 id);
// printerName of each, in their order.
QStringList printerNames(const QList<qint64>& ids);

// "<names>: <text>": a failure names the printers or records it is about before its reason.
QString namedNotice(const QStringList& names, const QString& text);
QString namedNotice(qint64 printer, const QString& text);

} // namespace molv
