/*
 * Starts a scale that has no parent, so the caller must delete it; the arguments pointer is
 * dereferenced and must not be null.
 */
#include "platform/scale_driver/scale_sim_module.h"

#include "platform/scale_driver/simulated_scale.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT QObject* molv_scale_sim_start(const QStringList* arguments) {
    using molv::scale::SimulatedScale;
    const auto feed = SimulatedScale::feedFromArguments(*arguments);
    if (!feed) return nullptr;
    auto* scale = new SimulatedScale;
    scale->start(*feed);
    return scale;
}
