// The progress row of a transfer: label, a bar 0.2 of the window width wide and 20 high, and the
// value in percent ("37.5%"), and after them why the transfer failed, once it has. Its owner moves
// it with update().
#pragma once
#include "app/models/progress_file.h"

#include <QWidget>

class QLabel;

namespace molv {

namespace progress_text {
// The value with at least one digit after the point, in its shortest exact form, and "%".
QString format(double value);
} // namespace progress_text

class InsProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit InsProgressBar(QWidget* parent = nullptr);
    void setValue(double value);
    double value() const { return value_; }
    // The filled width for the bar's width.
    double filledWidth() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double value_ = 0;
};

class InsProgress : public QWidget {
    Q_OBJECT
public:
    InsProgress(const QString& label, double value, QWidget* parent = nullptr);

    using QWidget::update;
    // The progress of a file moves the row, and its failure marks it.
    void update(const ProgressFile& file);
    void setValue(double value);
    double value() const { return value_; }
    QString label() const { return label_; }
    QString valueText() const;
    // Why the transfer failed; empty while it has not.
    QString failureText() const { return failure_; }
    InsProgressBar* bar() const { return bar_; }

private:
    void rebuild();

    QString label_;
    double value_;
    QString failure_;
    QLabel* labelText_ = nullptr;
    InsProgressBar* bar_ = nullptr;
    QLabel* valueText_ = nullptr;
    QLabel* failureLabel_ = nullptr;
};

} // namespace molv
