// Short messages to the operator: shown by the window's overlay host, printed while there is no
// window. Tests install a handler to collect them.
#pragma once
#include <QString>
#include <functional>

namespace molv {

using ToastHandler = std::function<void(const QString& text)>;

void showToast(const QString& text);
// An empty handler restores the default.
void setToastHandler(ToastHandler handler);

} // namespace molv
