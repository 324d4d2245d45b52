// A vertical dotted separator: floor(height / 8) dashes of 1 x 4 in black at 12 % opacity,
// 5 from the left, with the free space spread evenly around them.
#pragma once
#include <QWidget>

namespace molv {

class DottedLine : public QWidget {
    Q_OBJECT
public:
    explicit DottedLine(QWidget* parent = nullptr);

    static int dashCount(double height);
    // The dashes for a height, top to bottom.
    static QList<QRectF> dashes(double height);

    QSize sizeHint() const override { return {11, 80}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace molv
