// The push button of all screens: a flat button on its ground colour, 25 of space left and right,
// corners of 4 (999 when round: a pill). Without a press handler it is disabled.
#pragma once
#include "app/widgets/controls/app_colors.h"

#include <QColor>
#include <QPushButton>
#include <functional>
#include <optional>

namespace molv {

struct InsButtonOptions {
    QString label;
    QColor textColor = Qt::white;
    QColor groundColor = AppColors::theme();
    double fontSize = 14;
    std::optional<double> minWidth;
    std::optional<double> height;
    bool round = false;
    std::function<void()> onPressed;
    bool translate = false; // the label is a translation key, looked up at display time
};

class InsButton : public QPushButton {
    Q_OBJECT
public:
    explicit InsButton(InsButtonOptions options, QWidget* parent = nullptr);

    void setOnPressed(std::function<void()> onPressed);
    const InsButtonOptions& options() const { return options_; }
    // The minimum width the button asks for itself, if any.
    std::optional<double> ownMinWidth() const { return options_.minWidth; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    // Return presses a focused button as Space does, on a page as in a dialog.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void retranslate();
    InsButtonOptions options_;
};

} // namespace molv
