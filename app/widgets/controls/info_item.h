// Result records of batch operations: one row (label and message), and one printer's rows.
#pragma once
#include <QList>
#include <QString>

namespace molv {

struct InfoItem {
    QString sn; // the row's label: a serial number, a printer's name or a field's name
    QString msg; // what happened
    bool operator==(const InfoItem&) const = default;
};

struct InfoGroupItem {
    QString name; // the printer's name
    QList<InfoItem> items;
    bool operator==(const InfoGroupItem&) const = default;
};

} // namespace molv
