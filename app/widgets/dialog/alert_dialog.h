// The result dialog: a modal alert with any content (a result list in practice) and one "close"
// button. A tap outside does not close it. The content is shown at its natural height while that
// fits the window; a longer one scrolls, so that every row can be reached, by the keyboard too.
#pragma once
#include <QFrame>
#include <functional>

class QPushButton;
class QScrollArea;

namespace molv {

class AlertToast : public QFrame {
    Q_OBJECT
public:
    AlertToast(QWidget* content, std::function<void()> onClose = {}, QWidget* parent = nullptr);
    QPushButton* closeButton() const { return close_; }
    // Holds the content; it scrolls when the content is taller than the room the window leaves.
    QScrollArea* contentScroll() const { return scroll_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void closePressed();
    std::function<void()> onClose_;
    QScrollArea* scroll_ = nullptr;
    QPushButton* close_ = nullptr;
};

namespace alert_dialog {
// Opens the result dialog over the navigator of context (the application's navigator when context
// has none) and returns at once; onClose runs after the dialog has been removed.
void showCustomDialog(QWidget* context, QWidget* content, std::function<void()> onClose = {});
} // namespace alert_dialog

using alert_dialog::showCustomDialog;

} // namespace molv
