// The model map "assets/commonConfig.ini": which generic configuration serves a model that has no
// configuration entry of its own.
#pragma once
#include <QString>

namespace molv::sortPrintDll {

// The key of the first member (in document order) whose list holds `model` exactly; the empty
// text when none does or the map cannot be read (logged).
QString getCommonConfigName(const QString& model);

} // namespace molv::sortPrintDll
