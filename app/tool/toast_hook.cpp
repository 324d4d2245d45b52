/*
 * Keeps one process-wide toast function and hands texts to it, or prints them while none is set.
 */
#include "app/tool/toast_hook.h"

#include "app/tool/console.h"

namespace molv::toast_hook {
namespace {
ToastFunction& installed() {
    // Built on first use, so setToast() works during static initialisation too.
    static ToastFunction toast;
    return toast;
}
} // namespace

void setToast(ToastFunction toast) { installed() = std::move(toast); }

void show(const QString& text) {
    if (const auto& toast = installed()) {
        toast(text);
        return;
    }
    console::print(QStringLiteral("toast: ") + text);
}

} // namespace molv::toast_hook
