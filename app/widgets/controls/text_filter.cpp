/*
 * Filters and corrects the text of an edit box with plain functions that keep no state. apply
 * works on each edit and needs the text before it as well as the new one; correctNumber is
 * separate and puts a finished number within its bounds.
 */
#include "app/widgets/controls/text_filter.h"

#include <QRegularExpression>

namespace molv::text_filter {

QString numberPrefix(const QString& text) {
    int end = 0;
    // A lone "-" passes, so that a negative number can be typed at all.
    if (end < text.size() && text[end] == QLatin1Char('-')) ++end;
    while (end < text.size() && text[end] >= QLatin1Char('0') && text[end] <= QLatin1Char('9')) ++end;
    return text.left(end);
}

QString limitLength(const QString& previous, const QString& next, std::optional<int> maxLength) {
    if (!maxLength || *maxLength <= 0 || next.size() <= *maxLength) return next;
    // With a limit of 5, a sixth character typed into "12345" changes nothing, while "abcdef"
    // pasted over "abc" gives "abcde".
    if (previous.size() == *maxLength) return previous;
    return next.left(*maxLength);
}

QString keepMatching(const QString& text, const QString& pattern) {
    if (pattern.isEmpty()) return text;
    const QRegularExpression re(pattern);
    if (!re.isValid()) return text;
    QString kept;
    auto it = re.globalMatch(text);
    while (it.hasNext()) kept += it.next().captured(0);
    return kept;
}

QString apply(const Rules& rules, const QString& previous, const QString& next) {
    QString text = rules.number ? numberPrefix(next) : next;
    text = limitLength(previous, text, rules.maxLength);
    // The pattern comes after the cut, so characters it drops have already used up length: "a1234"
    // with limit 3 and "[0-9]" gives "12".
    return keepMatching(text, rules.pattern);
}

std::optional<QString> correctNumber(const QString& text, std::optional<qint64> min, std::optional<qint64> max) {
    if (text.isEmpty() || text == QLatin1String("-")) return std::nullopt;
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    if (!ok) return std::nullopt;
    const bool minZero = min && *min == 0;
    const bool maxZero = max && *max == 0;
    if (minZero && maxZero) return QString::number(n);
    QString result = text;
    // With bounds 5 and 10, "3" gives "5", "12" gives "10" and "007" stays "007".
    if (min && n < *min) result = QString::number(*min);
    if (max && n > *max) result = QString::number(*max);
    return result;
}

} // namespace molv::text_filter
