// A part of the till that reacts to a tap: a press and a release inside it. Also a small painter
// helper for the till's centred texts.
#pragma once
#include <QColor>
#include <QWidget>

class QPainter;

namespace molv {

class TapArea : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

signals:
    void tapped();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};

// Fills the area and draws the text centred on it at a scaled text size.
void paintCentredText(QPainter& painter, const QRect& area, const QColor& background, const QString& text,
                      double textSize, const QColor& color);

} // namespace molv
