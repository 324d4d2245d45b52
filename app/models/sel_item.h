// One choice of a drop-down list: what it shows and what it stands for.
#pragma once
#include <QString>
#include <QVariant>

namespace molv {

struct SelItem {
    QString label;
    QVariant value;
    bool operator==(const SelItem& other) const { return label == other.label && value == other.value; }
};

} // namespace molv
