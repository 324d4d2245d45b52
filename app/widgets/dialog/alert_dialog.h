// The result dialog: a modal alert with any content (a result list in practice) and one "close"
// button. A tap outside does not close it.
#pragma once
#include <QFrame>
#include <functional>

class QPushButton;

namespace molv {

class AlertToast : public QFrame {
    Q_OBJECT
public:
    AlertToast(QWidget* content, std::function<void()> onClose = {}, QWidget* parent = nullptr);
    QPushButton* closeButton() const { return close_; }

private:
    void closePressed();
    std::function<void()> onClose_;
    QPushButton* close_ = nullptr;
};

namespace alert_dialog {
// Opens the result dialog over the navigator of context (the application's navigator when context
// has none) and returns at once; onClose runs after the dialog has been removed.
void showCustomDialog(QWidget* context, QWidget* content, std::function<void()> onClose = {});
} // namespace alert_dialog

using alert_dialog::showCustomDialog;

} // namespace molv
