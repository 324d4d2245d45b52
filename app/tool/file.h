// The open-file dialog, through the platform's file-dialog service.
#pragma once
#include <QCoroTask>
#include <QStringList>

namespace molv::file {

// The one chosen path, filtered to the extensions (without dots; none means any file); "" when
// cancelled or when the dialog failed.
QCoro::Task<QString> importFile(QStringList extensions);

} // namespace molv::file
