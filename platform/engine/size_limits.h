// Size limits in bytes, by name: read from the settings file's [limits] group and reset together
// with the settings object; overridable by tests. The caller gives the production value.
#pragma once
#include "platform/engine/export.h"

#include <QString>

namespace molv::size_limits {

MOLV_ENGINE_EXPORT qint64 bytes(const QString& name, qint64 defaultBytes);
MOLV_ENGINE_EXPORT void set(const QString& name, qint64 bytes);

} // namespace molv::size_limits
