// The till's top-band cells: a black title cell, and a weight read-out (the weight with three
// decimals at a fixed size, directly followed by its unit) on the theme colour.
#pragma once
#include <QWidget>

class QLabel;

namespace molv {

// "%.03f" in the C locale whatever the process locale; NaN and infinities show as 0.000.
QString formatWeightText(double weight);

class HomeComponentTitle : public QWidget {
    Q_OBJECT
public:
    explicit HomeComponentTitle(const QString& text, QWidget* parent = nullptr);
    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

class HomeTitleComponentView : public QWidget {
    Q_OBJECT
public:
    HomeTitleComponentView(double weight, QString unit, QWidget* parent = nullptr);

    void setReading(double weight, QString unit);
    double weight() const { return weight_; }
    QString unit() const { return unit_; }
    QString weightText() const { return formatWeightText(weight_); }
    int rebuilds() const { return rebuilds_; }

    static constexpr int weightTextSize = 70; // fixed, not scaled
    static constexpr double unitTextSize = 20;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double weight_;
    QString unit_;
    int rebuilds_ = 0;
};

} // namespace molv
