// The face of a till key: a rounded box with a soft shadow below, filled white, in the theme
// colour, with the blue gradient or the selected colour; its content lies on it.
#pragma once
#include "app/widgets/controls/tap_area.h"

namespace molv {

class KeyFace : public TapArea {
    Q_OBJECT
public:
    enum class Fill { White, Theme, Gradient, Selected };

    KeyFace(QWidget* content, Fill fill, QWidget* parent = nullptr);

    Fill fill() const { return fill_; }
    void setFill(Fill fill);
    QWidget* content() const { return content_; }
    // How often the face was redrawn from the till state (state-dependent faces only).
    int rebuilds() const { return rebuilds_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void countRebuild() { ++rebuilds_; }

private:
    QRectF faceRect() const;

    QWidget* content_;
    Fill fill_;
    int rebuilds_ = 0;
};

} // namespace molv
