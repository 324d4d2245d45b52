// The face of a till key: a rounded box with a soft shadow below, filled white, in the theme
// colour, with the blue gradient or the selected colour; its content lies on it. A press and
// release inside is a tap.
#pragma once
#include <QWidget>

namespace molv {

class KeyFace : public QWidget {
    Q_OBJECT
public:
    enum class Fill { White, Theme, Gradient, Selected };

    KeyFace(QWidget* content, Fill fill, QWidget* parent = nullptr);

    Fill fill() const { return fill_; }
    void setFill(Fill fill);
    QWidget* content() const { return content_; }
    // How often the face was redrawn from the till state (state-dependent faces only).
    int rebuilds() const { return rebuilds_; }

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void countRebuild() { ++rebuilds_; }

private:
    QRectF faceRect() const;

    QWidget* content_;
    Fill fill_;
    bool pressed_ = false;
    int rebuilds_ = 0;
};

} // namespace molv
