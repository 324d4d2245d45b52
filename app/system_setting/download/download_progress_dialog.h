// The view of a download's progress run: its rows in a dialog half the window wide that a tap
// beside it does not close; the run moves the rows and closes the dialog. A run that ends with
// failures opens the result dialog of them, grouped by printer.
#pragma once
#include <QPointer>

class QWidget;

namespace molv {

class DownloadProgressRun;
class WidgetDialog;

QPointer<WidgetDialog> showDownloadProgressDialog(DownloadProgressRun* run, QWidget* context);

} // namespace molv
