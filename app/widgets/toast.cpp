/*
 * Sends each message to one place: the installed handler, else the overlay host, else the console.
 * Both setters fill the same slot, so the later call wins.
 */
#include "app/widgets/toast.h"

#include "app/tool/console.h"
#include "platform/ui/overlay_host.h"

namespace molv {
namespace {
KindToastHandler& handler() {
    static KindToastHandler h;
    return h;
}
} // namespace

void showToast(const QString& text, ToastKind kind) {
    if (handler())
        handler()(kind, text);
    else if (OverlayHost::host())
        OverlayHost::showToast(text);
    else
        console::print(QStringLiteral("toast: ") + text);
}

void setToastHandler(ToastHandler h) {
    // Wrapped to drop the kind.
    if (h)
        handler() = [h = std::move(h)](ToastKind, const QString& text) { h(text); };
    else
        handler() = {};
}

void setKindToastHandler(KindToastHandler h) {
    handler() = std::move(h);
}

} // namespace molv
