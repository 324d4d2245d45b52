// The frame of every modal dialog: a title bar in the theme colour with a close icon, above a
// panel with the content and, optionally, a row of buttons (end-aligned). It never opens itself:
// the caller shows it with Navigator::showDialog. Escape presses the close icon, unless told not to.
#pragma once
#include <QFrame>
#include <functional>

class QLabel;
class QToolButton;

namespace molv {

class InsButtonGroup;

struct WidgetDialogOptions {
    QWidget* child = nullptr;
    QList<QWidget*> buttons; // empty: no button row
    bool hasButtons = false; // set when buttons were given (an empty list still makes the row)
    double width = 0.4; // a fraction of the window width, or logical pixels when absoluteWidth
    std::function<void()> onBack; // what the close icon does; none: close this dialog
    bool absoluteWidth = false; // also tints the content panel 0x80DFEDFF instead of white
    QString title;
    bool closeOnEscape = true; // Escape presses the close icon; off where that does more than close
};

class WidgetDialog : public QFrame {
    Q_OBJECT
public:
    explicit WidgetDialog(WidgetDialogOptions options, QWidget* parent = nullptr);

    // The frame's width in logical pixels for a window width.
    static int frameWidth(double width, bool absoluteWidth, int windowWidth);

    QToolButton* closeIcon() const { return close_; }
    QLabel* titleLabel() const { return title_; }
    QFrame* contentPanel() const { return panel_; }
    InsButtonGroup* buttonRow() const { return buttonRow_; }

private:
    void back();
    void applyWidth();

    WidgetDialogOptions options_;
    QLabel* title_ = nullptr;
    QToolButton* close_ = nullptr;
    QFrame* panel_ = nullptr;
    InsButtonGroup* buttonRow_ = nullptr;
};

} // namespace molv
