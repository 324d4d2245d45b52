// The one place where a state's reports become what the operator sees: a notice a toast of its kind, a busy
// phase the window's loading overlay (one overlay; ending a phase closes whatever is open), a wait
// the same overlay over the phase, which comes back when the wait ends.
#pragma once
#include "app/tool/reports.h"

namespace molv {

// Shows what reports says while context lives (the view that draws the state).
void bindReports(const Reports* reports, QObject* context);

} // namespace molv
