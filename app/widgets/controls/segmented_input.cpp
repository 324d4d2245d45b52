#include "app/widgets/controls/segmented_input.h"

#include "app/tool/console.h"
#include "app/widgets/controls/app_style.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <cmath>

namespace molv {
namespace {

constexpr int kBoxWidth = 50;

// Wide enough for the widest text a box takes (three of the widest digit, two of the widest hex
// digit) in the box's font, beside the narrow inner space of an address box.
int boxWidth(const segmented::Shape& shape) {
    const QString allowed = shape.number ? QStringLiteral("0123456789") : QStringLiteral("0123456789ABCDEF");
    const QFontMetricsF metrics(app_style::font(InsInput::kFontSize));
    qreal widest = 0;
    for (const QChar c : allowed)
        widest = std::max(widest, metrics.horizontalAdvance(QString(c).repeated(shape.maxLength)));
    // The border, the line edit's own margin of 2 on each side and the cursor.
    const int needed = int(std::ceil(widest)) + 2 * app_style::kSegmentPadding + 2 + 4 + 1;
    return std::max(kBoxWidth, needed);
}

} // namespace

SegmentedInput::SegmentedInput(const segmented::Shape& shape, const QString& value, const QString& separator,
                               bool readOnly, std::function<void(const QString&)> onChanged, QWidget* parent)
    : QWidget(parent), shape_(shape), separator_(separator), parts_(shape_.count, QString()),
      onChanged_(std::move(onChanged)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const int width = boxWidth(shape_);
    for (int i = 0; i < shape_.count; ++i) {
        if (i > 0) {
            auto* sep = new QLabel(separator_, this);
            sep->setObjectName(QStringLiteral("inputSeparator"));
            sep->setAlignment(Qt::AlignCenter);
            sep->setFixedWidth(10);
            row->addWidget(sep);
        }
        InsInputOptions o;
        o.type = shape_.number ? QStringLiteral("inputNumber") : QStringLiteral("input");
        o.maxLength = shape_.maxLength;
        if (shape_.number) {
            o.min = 0;
            if (shape_.maxNumber > 0) o.max = shape_.maxNumber;
        }
        o.width = width;
        o.pattern = shape_.pattern;
        o.readOnly = readOnly;
        o.onChanged = [this, i](const QString& text) { boxReported(i, text); };
        auto* box = new InsInput(o, this);
        box->lineEdit()->setProperty("segment", true);
        boxes_.append(box);
        row->addWidget(box);
    }
    row->addStretch(1);
    for (int i = 1; i < boxes_.size(); ++i) setTabOrder(boxes_[i - 1]->editor(), boxes_[i]->editor());
    setValue(value);
}

void SegmentedInput::setValue(const QString& value) {
    // What the boxes reported stays: a box being typed in holds a number it corrects on leaving.
    if (value == joined()) return;
    parts_ = segmented::split(value, separator_, shape_).value_or(QStringList(shape_.count, QString()));
    for (int i = 0; i < boxes_.size(); ++i) boxes_[i]->setValue(parts_[i]);
}

void SegmentedInput::setReadOnly(bool readOnly) {
    for (auto* box : boxes_) box->setReadOnly(readOnly);
}

void SegmentedInput::boxReported(int index, const QString& text) {
    parts_[index] = shape_.upperCase ? text.toUpper() : text;
    // The box shows what goes into the address: its correction on leaving, the upper case.
    boxes_[index]->setValue(parts_[index]);
    // Only a box that is being typed in passes the focus on, not one that corrects itself on
    // leaving. The move is queued: the box's own report of the edit must come first, and the
    // correction that leaving it may cause comes after.
    InsInput* box = boxes_[index];
    if (text.size() == shape_.maxLength && index + 1 < boxes_.size() && box->editor()->hasFocus()) {
        QPointer<QWidget> next = boxes_[index + 1]->editor();
        QPointer<QWidget> from = box->editor();
        QTimer::singleShot(0, this, [next, from] {
            if (next && from && from->hasFocus()) next->setFocus(Qt::TabFocusReason);
        });
    }
    if (onChanged_) onChanged_(joined());
}

InsIpInput::InsIpInput(const QString& value, const QString& separator, bool readOnly,
                       std::function<void(const QString&)> onChanged, QWidget* parent)
    : SegmentedInput(segmented::ipv4(), value, separator, readOnly, std::move(onChanged), parent) {
    console::print(QStringLiteral("InsIpInputState initState"));
}

InsMacInput::InsMacInput(const QString& value, const QString& separator, bool readOnly,
                         std::function<void(const QString&)> onChanged, QWidget* parent)
    : SegmentedInput(segmented::mac(), value, separator, readOnly, std::move(onChanged), parent) {}

} // namespace molv
