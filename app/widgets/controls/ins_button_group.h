// A row of buttons with margins; when the row does not fit the width it has, the buttons stack
// in one column, 30 apart. Each button is at least 100 wide unless it sets its own minimum.
#pragma once
#include <QMap>
#include <QWidget>

namespace molv {

namespace button_bar {
// Whether buttons of these widths fit side by side (spacing between them) in the width.
bool fitsInRow(const QList<int>& widths, int spacing, int available);
} // namespace button_bar

class InsButtonGroup : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowSpacing = 10;
    static constexpr int columnSpacing = 30;
    static constexpr int defaultMinWidth = 100;

    // margins: "left", "top", "right", "bottom" (a missing key is 0). alignment: Qt::AlignLeft,
    // Qt::AlignHCenter or Qt::AlignRight. width <= 0: as wide as the parent gives.
    InsButtonGroup(const QMap<QString, double>& margins, const QList<QWidget*>& buttons,
                   Qt::Alignment alignment = Qt::AlignRight, double width = 0, QWidget* parent = nullptr);

    void setButtons(const QList<QWidget*>& buttons);
    // Lays the row out again (the pages rebuild a row alone through it).
    void rebuild();

    bool isStacked() const { return stacked_; }
    QMargins margins() const { return margins_; }
    QList<QWidget*> buttons() const { return buttons_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    QList<int> buttonWidths() const;
    int buttonHeight(int index) const;
    bool fits(int width) const;

    QMargins margins_;
    QList<QWidget*> buttons_;
    Qt::Alignment alignment_;
    double width_;
    bool stacked_ = false;
};

} // namespace molv
