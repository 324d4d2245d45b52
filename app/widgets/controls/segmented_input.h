// An address edited in several small boxes (IPv4 in four, MAC in six), joined by a separator.
// Controlled by its owner: the value is split into the boxes (a value they cannot hold shows them
// empty), every edit reports the joined parts, and a box shows what it reported (its correction).
#pragma once
#include "app/widgets/controls/ins_input.h"
#include "app/widgets/controls/segmented_value.h"

#include <QStringList>
#include <QWidget>

namespace molv {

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
    SegmentedInput(const segmented::Shape& shape, const QString& value, const QString& separator, bool readOnly,
                   std::function<void(const QString&)> onChanged, QWidget* parent);

private:
    void boxReported(int index, const QString& text);

    segmented::Shape shape_;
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
