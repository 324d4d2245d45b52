// An address held in several small boxes (IPv4 in four, MAC in six): the shape of the boxes and how
// a value is split into them. A value the boxes cannot hold shows as empty boxes, so what they show
// never comes from an earlier value.
#pragma once
#include <QString>
#include <QStringList>
#include <optional>

namespace molv::segmented {

struct Shape {
    int count;
    int maxLength;
    bool number; // decimal digits; otherwise the characters the pattern allows
    QString pattern;
    bool upperCase;
    int maxNumber = 0; // the largest number a decimal box holds; 0: any
};

// Four boxes of a number from 0 to 255; six boxes of two hexadecimal digits.
const Shape& ipv4();
const Shape& mac();

// The parts of a value: count empty parts for the empty text; the pieces when the value has
// exactly count of them and each is empty or what a box can hold (at most maxLength of the
// allowed characters, a number no larger than maxNumber); none otherwise.
std::optional<QStringList> split(const QString& value, const QString& separator, const Shape& shape);

// The value as the boxes show it and a write sends it: the value itself when it splits, else the
// empty text.
QString shown(const QString& value, const QString& separator, const Shape& shape);

} // namespace molv::segmented
