// The shell of the form dialogs (`AddPrinter`, `AddUser`): the frame with its confirm and cancel
// buttons, the busy flag of a running confirm, and cancel and close, which a running confirm refuses.
#pragma once
#include <QCoroTask>
#include <QWidget>
#include <functional>

namespace molv {

class InsButton;
class WidgetDialog;

struct DialogShellOptions {
    double width = 0.4; // a fraction of the window width
    bool lockButtonsWhileBusy = false; // confirm, cancel and the close icon greyed while a confirm runs
    bool closeOnOutsidePress = false; // a press outside the dialog is a cancel
};

class DialogShell : public QWidget {
    Q_OBJECT
public:
    bool isBusy() const { return busy_; }
    bool isClosed() const { return closed_; }
    WidgetDialog* frame() const { return frame_; }

    // Cancel, the close icon and, where the dialog has it, a press outside: closes. Refused while a
    // confirm runs.
    void back();

protected:
    explicit DialogShell(DialogShellOptions options, QWidget* parent = nullptr);

    // Puts body into the frame, above the confirm and cancel buttons; called again (a new scale),
    // a new frame takes the old one's place.
    void buildFrame(QWidget* body, std::function<void()> onConfirm);
    // One confirm: nothing while another runs or once the dialog is closed; busy until it ends,
    // however it ends.
    QCoro::Task<void> runBusy(std::function<QCoro::Task<void>()> confirm);
    // Closes the dialog's route once; closed() follows.
    void closeDialog();
    virtual void closed() {}

    // Shows the dialog over the navigator of context (see dialog_support::show).
    static bool showOver(QWidget* context, DialogShell* dialog);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setBusy(bool busy);

    DialogShellOptions options_;
    bool busy_ = false;
    bool closed_ = false;
    WidgetDialog* frame_ = nullptr;
    InsButton* confirm_ = nullptr;
    InsButton* cancel_ = nullptr;
};

} // namespace molv
