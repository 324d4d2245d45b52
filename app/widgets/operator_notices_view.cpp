/*
 * Forwards operator notices to the window: a text becomes a toast, and a busy phase keeps the
 * loading overlay up until idle dismisses it.
 */
#include "app/widgets/operator_notices_view.h"

#include "app/widgets/toast.h"
#include "platform/ui/overlay_host.h"

namespace molv {

void OperatorNoticesView::install() {
    operator_notices::setOperatorNotices(std::make_shared<OperatorNoticesView>());
}

void OperatorNoticesView::notice(const QString& text) {
    showToast(text);
}

void OperatorNoticesView::busy(const QString& label) {
    OverlayHost::showLoading(label);
}

void OperatorNoticesView::idle() {
    OverlayHost::dismissLoading();
}

} // namespace molv
