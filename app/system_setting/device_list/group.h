// One printer group of the device list's table: the group's name and the ids of its printers,
// whose rows the device state holds.
#pragma once

#include <QList>
#include <QString>

namespace molv {

struct Group {
    qint64 id = 0;
    QString name; // looked up as a translation key when drawn
    QList<qint64> ids;
};

} // namespace molv
