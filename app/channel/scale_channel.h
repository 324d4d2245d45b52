// The app's end of the scale channel: readings from the scale driver, and its zero/tare commands.
#pragma once
#include "app/models/weight_info.h"

#include <QCoroTask>
#include <QObject>

namespace molv {

class ScaleChannel : public QObject {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("com.orvel.molv_link.scale.channel");
    // Made on first use, which installs the handler for the driver's readings.
    static ScaleChannel& instance();

    // Each throws when the channel fails or the answer is not an integer.
    QCoro::Task<void> zero();
    QCoro::Task<void> tare();
    QCoro::Task<void> exitTare();

signals:
    // A broadcast: a listener gets only the readings delivered after it connected.
    void weightChanged(molv::WeightInfoPtr reading);

private:
    ScaleChannel();
    void init();
};

} // namespace molv
