#include "app/widgets/toast.h"

#include "app/tool/console.h"
#include "platform/ui/overlay_host.h"

namespace molv {
namespace {
ToastHandler& handler() {
    static ToastHandler h;
    return h;
}
} // namespace

void showToast(const QString& text) {
    if (handler())
        handler()(text);
    else if (OverlayHost::host())
        OverlayHost::showToast(text);
    else
        console::print(QStringLiteral("toast: ") + text);
}

void setToastHandler(ToastHandler h) {
    handler() = std::move(h);
}

} // namespace molv
