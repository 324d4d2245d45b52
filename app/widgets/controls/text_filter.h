// The edit rules of the text boxes, kept apart from the widgets: the filters applied to every edit
// and the correction of a number box when it loses the focus.
#pragma once
#include <QString>
#include <optional>

namespace molv::text_filter {

// "inputNumber": the longest beginning made of an optional "-" and digits ("12a3" -> "12").
QString numberPrefix(const QString& text);
// At most maxLength characters (0 or none: no limit). An edit that would grow a text that is
// already full is refused as a whole (the previous text stays); otherwise the end is cut.
QString limitLength(const QString& previous, const QString& next, std::optional<int> maxLength);
// Only the parts of the text that match the pattern remain ("[0-9A-Fa-f]" drops each non-hex
// character). An empty or invalid pattern keeps the text.
QString keepMatching(const QString& text, const QString& pattern);

struct Rules {
    bool number = false;
    std::optional<int> maxLength;
    QString pattern;
};
// The filters in their order: number prefix, length limit, character pattern.
QString apply(const Rules& rules, const QString& previous, const QString& next);

// The number box's focus-loss correction. nullopt: nothing to report (empty, "-", or not a 64-bit
// integer). With a bound other than 0 (an absent bound counts as not 0) a number below the
// minimum becomes it, then one above the maximum becomes it, both compared as typed; a number
// within the bounds stays as typed. With both bounds exactly 0 the plain number is written.
std::optional<QString> correctNumber(const QString& text, std::optional<qint64> min, std::optional<qint64> max);

} // namespace molv::text_filter
