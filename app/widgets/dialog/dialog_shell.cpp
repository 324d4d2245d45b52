/*
 * Runs the life of a form dialog: a subclass puts its body into the frame with buildFrame, shows
 * itself with showOver and wraps its confirm work in runBusy. While busy_ is set, back and a
 * second confirm are refused, but closeDialog still works, so a confirm can close its own dialog.
 * With button locking on, buildFrame has to come before runBusy, because setBusy uses the widgets
 * it creates.
 */
#include "app/widgets/dialog/dialog_shell.h"

#include "app/widgets/controls/ins_button.h"
#include "app/widgets/dialog/dialog_support.h"
#include "app/widgets/dialog/widget_dialog.h"

#include <QMouseEvent>
#include <QPointer>
#include <QToolButton>
#include <exception>

namespace molv {

DialogShell::DialogShell(DialogShellOptions options, QWidget* parent) : QWidget(parent), options_(options) {}

void DialogShell::buildFrame(QWidget* body, std::function<void()> onConfirm) {
    confirm_ = dialog_support::dialogButton(QStringLiteral("confirm"), std::move(onConfirm));
    confirm_->setObjectName(QStringLiteral("confirm"));
    cancel_ = dialog_support::dialogButton(QStringLiteral("dialogCancel"), [this] { back(); });
    cancel_->setObjectName(QStringLiteral("dialogCancel"));
    WidgetDialogOptions o;
    o.child = body;
    o.buttons = {confirm_, cancel_};
    o.hasButtons = true;
    o.width = options_.width;
    o.onBack = [this] { back(); };
    dialog_support::setFrame(this, frame_, new WidgetDialog(o, this));
    // A rebuild may happen during a confirm, so the new buttons take over the current busy state.
    setBusy(busy_);
}

bool DialogShell::showOver(QWidget* context, DialogShell* dialog) {
    // After a failure the dialog has already been deleted by show and must not be used again.
    if (!dialog_support::show(context, dialog)) return false;
    // The navigator's barrier holds the dialog; its presses outside reach this filter first.
    if (dialog->options_.closeOnOutsidePress)
        if (QWidget* barrier = dialog->parentWidget()) barrier->installEventFilter(dialog);
    return true;
}

bool DialogShell::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        // The barrier is the dialog's parent, so the press position and geometry() share one
        // coordinate system. The event still goes on to the barrier afterwards.
        if (!geometry().contains(press->position().toPoint())) back();
    }
    return QWidget::eventFilter(watched, event);
}

void DialogShell::setBusy(bool busy) {
    busy_ = busy;
    if (!options_.lockButtonsWhileBusy) return;
    confirm_->setEnabled(!busy);
    cancel_->setEnabled(!busy);
    frame_->closeIcon()->setEnabled(!busy);
}

QCoro::Task<void> DialogShell::runBusy(std::function<QCoro::Task<void>()> confirm) {
    if (busy_ || closed_) co_return;
    // The dialog may be deleted while the confirm is awaited; the guarded pointer is then null and
    // no member is touched.
    QPointer<DialogShell> self(this);
    setBusy(true);
    std::exception_ptr error;
    try {
        co_await confirm();
    } catch (...) {
        // Held back so that the busy flag is cleared first; the caller that awaits still gets the
        // exception.
        error = std::current_exception();
    }
    if (self) self->setBusy(false);
    if (error) std::rethrow_exception(error);
}

void DialogShell::back() {
    if (busy_) return;
    closeDialog();
}

void DialogShell::closeDialog() {
    if (closed_) return;
    // Set before closing, so a call that comes back in from close or closed() ends at the check
    // above.
    closed_ = true;
    dialog_support::close(this);
    closed();
}

} // namespace molv
