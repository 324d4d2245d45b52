// One printer group of the device list's table: the group's name and its printer rows.
#pragma once
#include "app/models/item.h"

#include <QList>
#include <QString>

namespace molv {

struct Group {
    qint64 id = 0;
    QString name; // looked up as a translation key when drawn
    QList<Item> items;
};

} // namespace molv
