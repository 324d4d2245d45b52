/*
 * Converts between the space-separated bytes of a buzzer answer and the one decimal number to
 * write. getBuzzerData picks a single part out of an answer; saveBuzzer goes the other way,
 * passing each value through valueText and bytePart and joining the hexadecimal digits. Input that
 * does not fit throws BuzzerValueError, so no partial number is returned.
 */
#include "app/widgets/dynamic_form/buzzer_value.h"

#include "app/widgets/dynamic_form/form_field_model.h"

#include <algorithm>

namespace molv::dynamic_form {

using Json = nlohmann::ordered_json;

QString valueText(const Json& value) {
    // dump() would put quotes around a text.
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    if (value.is_null()) return {};
    return QString::fromStdString(value.dump());
}

QString getBuzzerData(const QString& value, int index) {
    // The answer carries the master and three children as hexadecimal bytes; a later child has no
    // byte of its own and takes the master's byte read as a decimal number.
    const QStringList tokens = value.split(u' ');
    const bool ownByte = index >= 0 && index <= 3;
    const int token = ownByte ? index : 0;
    if (token >= tokens.size() || tokens[token].isEmpty())
        throw BuzzerValueError("the buzzer answer has no byte " + std::to_string(token));
    bool ok = false;
    // For "10 02 0a 04", index 0 gives "16" and index 5 gives "10", both from the first token.
    const qulonglong n = tokens[token].toULongLong(&ok, ownByte ? 16 : 10);
    if (!ok)
        throw BuzzerValueError(ownByte ? "a byte of the buzzer answer is not hexadecimal"
                                       : "the buzzer answer's first byte is not a decimal number");
    return QString::number(n);
}

QString decimalToHex(const QString& value) {
    const QString text = value.isEmpty() ? QStringLiteral("0") : value;
    const auto n = wholeNumber(text);
    if (!n || *n < 0) throw BuzzerValueError("a buzzer value is not a decimal whole number");
    QString hex = QString::number(static_cast<qulonglong>(*n), 16);
    if (hex.size() < 2) hex.prepend(u'0');
    return hex;
}

namespace {
// A part wider than one byte would shift every byte after it into its neighbour.
QString bytePart(const QString& value) {
    QString hex = decimalToHex(value);
    // 300 becomes "12c", three digits, and is refused here.
    if (hex.size() > 2) throw BuzzerValueError("a buzzer value is beyond 255");
    return hex;
}
} // namespace

QString saveBuzzer(const QStringList& childKeys, const QList<Json>& items, const QMap<QString, Json>& formData) {
    QStringList parts;
    for (const Json& item : items) {
        // A skipped item adds no byte, so the parts after it move one byte lower.
        if (!item.is_object() || !isBuzzerKeyId(item.value("source", Json()))) continue;
        parts.append(bytePart(valueText(item.value("value", Json()))));
    }
    for (const QString& key : childKeys) {
        const QString v = valueText(formData.value(key, Json()));
        parts.append(bytePart(v.isEmpty() ? QStringLiteral("0") : v));
    }
    // Parts 1, 2 and 10 are "01", "02", "0a"; reversed they join to "0a0201", which is 655873,
    // with the first part lowest.
    std::reverse(parts.begin(), parts.end());
    const QString digits = parts.join(QString());
    if (digits.size() > 16) throw BuzzerValueError("the buzzer value does not fit 64 bits");
    bool ok = false;
    const qulonglong n = digits.toULongLong(&ok, 16);
    // With no parts at all the text is empty, does not parse and ends here.
    if (!ok) throw BuzzerValueError("the buzzer value is not hexadecimal");
    return QString::number(n);
}

} // namespace molv::dynamic_form
