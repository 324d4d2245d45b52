// The one way the device link asks for a toast. The toast widget belongs to the screens, so the app
// installs the real one at start-up and tests install a fake; until then a toast goes to the console.
#pragma once
#include <QString>
#include <functional>

namespace molv::toast_hook {

using ToastFunction = std::function<void(const QString& text)>;

// Replaces the installed function; an empty function restores the console fallback.
void setToast(ToastFunction toast);
// Shows `text` through the installed function. UI thread only.
void show(const QString& text);

} // namespace molv::toast_hook
