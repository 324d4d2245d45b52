// One reading of the weighing scale. Readings compare by identity: each one is a new event.
#pragma once
#include <QString>
#include <memory>

namespace molv {

struct WeightInfo {
    QString mode;
    QString unit;
    double netWeight = 0;
    double tareWeight = 0;

    bool isTareMode() const { return mode == QLatin1String("Tare"); }
};

using WeightInfoPtr = std::shared_ptr<const WeightInfo>;

} // namespace molv
