#include "app/widgets/report/report_binder.h"

#include "app/widgets/toast.h"
#include "platform/ui/overlay_host.h"

namespace molv {
namespace {

// What the one overlay stands for: a busy phase (any state's; ending one ends whatever is open)
// and, over it, a wait (a store call that takes long), whose end shows the phase under it again.
struct Overlay {
    bool busy = false;
    QString busyLabel;
    bool waiting = false;
    QString waitLabel;

    void show() const {
        if (waiting)
            OverlayHost::showLoading(waitLabel);
        else if (busy)
            OverlayHost::showLoading(busyLabel);
        else
            OverlayHost::dismissLoading();
    }
};

Overlay& overlay() {
    static Overlay shown;
    return shown;
}

} // namespace

void bindReports(const Reports* reports, QObject* context) {
    QObject::connect(reports, &Reports::noticed, context, [](Reports::Kind, const QString& text) { showToast(text); });
    QObject::connect(reports, &Reports::busyChanged, context, [](bool busy, const QString& label) {
        overlay().busy = busy;
        overlay().busyLabel = label;
        overlay().show();
    });
    QObject::connect(reports, &Reports::waitChanged, context, [](bool waiting, const QString& label) {
        overlay().waiting = waiting;
        overlay().waitLabel = label;
        overlay().show();
    });
}

} // namespace molv
