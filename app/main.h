// The application's entry: prepares the process-wide services and builds the root widget.
#pragma once
#include <QStringList>

class QWidget;

namespace molv {

// The arguments are the runner's after the program name; the application does not use them.
QWidget* appMain(const QStringList& arguments);

} // namespace molv
