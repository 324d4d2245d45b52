// Diagnostic lines on standard output. Nothing reads them; they must never carry a secret.
#pragma once
#include <QString>

namespace molv::console {

void print(const QString& line);

} // namespace molv::console
