#include "app/widgets/report/report_binder.h"

#include "app/widgets/toast.h"
#include "platform/ui/overlay_host.h"

namespace molv {

void bindReports(const Reports* reports, QObject* context) {
    QObject::connect(reports, &Reports::noticed, context, [](Reports::Kind, const QString& text) { showToast(text); });
    QObject::connect(reports, &Reports::busyChanged, context, [](bool busy, const QString& label) {
        if (busy)
            OverlayHost::showLoading(label);
        else
            OverlayHost::dismissLoading();
    });
}

} // namespace molv
