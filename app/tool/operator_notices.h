// What the device link and the store tell the operator: a short notice, a busy phase and its end,
// reported as a state reports to its view. The screens bind these reports to the window (its toasts
// and loading overlay) at start-up; with nobody listening a notice goes to the console.
#pragma once
#include "app/tool/reports.h"

namespace molv::operator_notices {

// One for the process: the device link and the store serve the whole window.
Reports& reports();
// Puts other reports in place of the current ones (a test's, while it lives); answers the ones it
// replaced. Null puts the process's own back.
Reports* replaceReports(Reports* reports);

void notice(const QString& text);
void busy(const QString& label);
void idle();

} // namespace molv::operator_notices
