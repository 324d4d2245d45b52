// An address edited in several small boxes (IPv4 in four, MAC in six), joined by a separator.
// Controlled by its owner: the value is split into the boxes, every edit reports the joined parts.
#pragma once
#include "app/widgets/controls/ins_input.h"

#include <QStringList>
#include <QWidget>

namespace molv {

namespace segmented {
// The parts of a value: all empty for the empty text; the pieces when the value has exactly
// count of them; else the previous parts.
QStringList split(const QString& value, const QString& separator, int count, const QStringList& previous);
} // namespace segmented

class SegmentedInput : public QWidget {
    Q_OBJECT
public:
    void setValue(const QString& value);
    void setReadOnly(bool readOnly);
    QStringList parts() const { return parts_; }
    QString joined() const { return parts_.join(separator_); }
    int count() const { return int(boxes_.size()); }
    InsInput* box(int index) const { return boxes_.value(index); }

protected:
    struct Shape {
        int count;
        int maxLength;
        bool number;
        QString pattern;
        bool upperCase;
    };
    SegmentedInput(Shape shape, const QString& value, const QString& separator, bool readOnly,
                   std::function<void(const QString&)> onChanged, QWidget* parent);

private:
    void boxReported(int index, const QString& text);

    Shape shape_;
    QString separator_;
    QStringList parts_;
    QList<InsInput*> boxes_;
    std::function<void(const QString&)> onChanged_;
};

// Four number boxes of 0 to 255, at most 3 digits, "." between them; 3 digits move the focus on.
class InsIpInput : public SegmentedInput {
    Q_OBJECT
public:
    InsIpInput(const QString& value, const QString& separator, bool readOnly,
               std::function<void(const QString&)> onChanged, QWidget* parent = nullptr);
};

// Six boxes of two hexadecimal digits, upper-cased, ":" between them; 2 digits move the focus on.
class InsMacInput : public SegmentedInput {
    Q_OBJECT
public:
    InsMacInput(const QString& value, const QString& separator, bool readOnly,
                std::function<void(const QString&)> onChanged, QWidget* parent = nullptr);
};

} // namespace molv
