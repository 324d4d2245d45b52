#include "app/widgets/report/report_binder.h"

#include "app/widgets/toast.h"
#include "platform/ui/overlay_host.h"

#include <optional>

namespace molv {
namespace {

// What the one overlay stands for: a busy phase (any state's; ending one ends whatever is open)
// and, over it, a wait (a store call that takes long), whose end shows the phase under it again.
struct Overlay {
    bool busy = false;
    QString busyLabel;
    bool waiting = false;
    QString waitLabel;

    // What is on screen: nothing, or this label.
    std::optional<QString> shown;

    // Touches the overlay only when what it shows changes: a phase that ends under a running wait
    // leaves the wait's overlay as it is.
    void show() {
        const std::optional<QString> wanted = waiting ? std::optional<QString>(waitLabel)
                                              : busy  ? std::optional<QString>(busyLabel)
                                                      : std::nullopt;
        if (wanted == shown && (wanted.has_value() == OverlayHost::isLoadingShown())) return;
        shown = wanted;
        if (wanted)
            OverlayHost::showLoading(*wanted);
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
    QObject::connect(reports, &Reports::noticed, context,
                     [](Reports::Kind kind, const QString& text) { showToast(text, kind); });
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
