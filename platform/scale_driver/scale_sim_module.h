// The simulated scale as a module of its own ("scale-sim" beside the runner), so that the shipped
// runner carries no stand-in: the runner loads it only when asked for a simulated scale.
#pragma once
#include <QStringList>

class QObject;

namespace molv::scale {

// The module's base name; the loader adds the system's prefix and suffix.
inline constexpr const char* kSimModuleName = "scale-sim";
// Starts the scale that the arguments ask for ("--sim-scale", "--sim-scale=stdin") and returns it,
// owned by the caller; null when they ask for none.
using SimModuleEntry = QObject* (*)(const QStringList* arguments);
inline constexpr const char* kSimModuleEntrySymbol = "molv_scale_sim_start";

} // namespace molv::scale
