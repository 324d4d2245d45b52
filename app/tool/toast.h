// Short messages to the operator. The screens install the toast that shows them; until then (and
// in tests without a window) they are printed.
#pragma once
#include <QString>
#include <functional>

namespace molv {

using ToastHandler = std::function<void(const QString& text)>;

void showToast(const QString& text);
// An empty handler restores the default.
void setToastHandler(ToastHandler handler);

} // namespace molv
