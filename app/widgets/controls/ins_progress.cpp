/*
 * Shows one percentage twice, as a painted bar and as text. InsProgress keeps the value, and both
 * its setters end in rebuild, which hands the value to the bar and rewrites the text; update also
 * sets or clears the failure message first. The bar's width follows ScreenScale, read once at
 * construction and again at each resized signal.
 */
#include "app/widgets/controls/ins_progress.h"

#include "app/tool/console.h"
#include "app/widgets/controls/app_style.h"
#include "app/widgets/controls/plain_text.h"
#include "platform/ui/screen_scale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>

namespace molv {

// A whole number gets ".0": 40 gives "40.0%", while 37.5 stays "37.5%". Text with an exponent,
// "inf" and "nan" (found by their "e" or "n") are left without it.
QString progress_text::format(double value) {
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n')))
        text += QStringLiteral(".0");
    return text + QLatin1Char('%');
}

InsProgressBar::InsProgressBar(QWidget* parent) : QWidget(parent) {
    setFixedHeight(20);
    connect(&ScreenScale::instance(), &ScreenScale::resized, this, [this] { updateGeometry(); });
}

QSize InsProgressBar::sizeHint() const {
    return {qRound(ScreenScale::instance().fractionOfWidth(0.2)), 20};
}

void InsProgressBar::setValue(double value) {
    value_ = value;
    QWidget::update();
}

double InsProgressBar::filledWidth() const {
    return width() * std::clamp(value_ / 100.0, 0.0, 1.0);
}

void InsProgressBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 31));
    p.fillRect(QRectF(0, 0, filledWidth(), height()), QColor::fromRgba(0xFF0D6271u));
}

InsProgress::InsProgress(const QString& label, double value, QWidget* parent)
    : QWidget(parent), label_(label), value_(value) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 20);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    labelText_ = plain_text::label(label_, this); // a file's or printer's name
    labelText_->setFont(app_style::font(14));
    row->addWidget(labelText_);
    row->addSpacing(20);
    bar_ = new InsProgressBar(this);
    bar_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(bar_);
    row->addSpacing(20);
    valueText_ = new QLabel(this);
    valueText_->setFont(app_style::font(14));
    row->addWidget(valueText_);
    row->addSpacing(20);
    failureLabel_ = new QLabel(this);
    // The message is shown literally, so characters that look like markup are not taken as rich
    // text.
    failureLabel_->setTextFormat(Qt::PlainText);
    failureLabel_->setObjectName(QStringLiteral("progressFailure"));
    failureLabel_->setFont(app_style::font(14));
    app_style::setTextColor(failureLabel_, QColor(Qt::red));
    failureLabel_->hide();
    row->addWidget(failureLabel_);
    row->addStretch(1);
    column->addLayout(row);
    connect(&ScreenScale::instance(), &ScreenScale::resized, this,
            [this] { bar_->setFixedWidth(qRound(ScreenScale::instance().fractionOfWidth(0.2))); });
    // The connection above acts only on later resizes, so the first width is set here.
    bar_->setFixedWidth(qRound(ScreenScale::instance().fractionOfWidth(0.2)));
    rebuild();
}

// The failure is replaced on each call, so a file with an empty failure hides the message again.
void InsProgress::update(const ProgressFile& file) {
    failure_ = file.failure;
    failureLabel_->setText(failure_);
    failureLabel_->setVisible(!failure_.isEmpty());
    setValue(file.progressValue);
}

void InsProgress::setValue(double value) {
    value_ = value;
    rebuild();
}

QString InsProgress::valueText() const {
    return progress_text::format(value_);
}

void InsProgress::rebuild() {
    // Prints the bare number, "progress:40" where the label reads "40.0%", once at construction
    // and once per change.
    console::print(QStringLiteral("progress:") + QString::number(value_, 'g', QLocale::FloatingPointShortest));
    bar_->setValue(value_);
    valueText_->setText(valueText());
}

} // namespace molv
