// A part of a screen that reacts to a tap: a press and a release inside it. One that takes the
// focus (a focus policy set by its owner) also reacts to Space and Return, and shows the focus with
// a ring in the colour its owner gives. Also a small painter helper for the till's centred texts.
#pragma once
#include <QColor>
#include <QWidget>

class QPainter;

namespace molv {

class TapArea : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // The ring's colour and the corner of the area's edge that it follows.
    void setFocusRing(const QColor& color, double radius);

signals:
    void tapped();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool pressed_ = false;
    QColor ringColor_ = Qt::white;
    double ringRadius_ = 0;
};

// Fills the area and draws the text centred on it at a scaled text size.
void paintCentredText(QPainter& painter, const QRect& area, const QColor& background, const QString& text,
                      double textSize, const QColor& color);

} // namespace molv
