// Where the laid-out assets are: data/assets beside the program.
#pragma once
#include "platform/ui/export.h"

#include <QString>

namespace molv {

// The file of an asset name such as "assets/images/close.svg": looked up in the data folder beside
// the program (the settings' folder of shipped files first, then the running executable's folder).
MOLV_UI_EXPORT QString assetPath(const QString& name);

} // namespace molv
