// The fields of the configuration-driven settings form: how the model configuration's form item
// records become fields, the label column width, and how the buzzer master finds its child fields.
#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

namespace molv {

// One choice of a drop-down or radio group. The value is kept as the configuration gives it:
// it is compared by equality, so the number 1 and the text "1" are different choices.
struct FormChoice {
    QString label;
    nlohmann::ordered_json value;
    int order = 0;
};

struct FormFieldModel {
    QString key;
    QString label;
    QString type; // "input", "select", "ip", "mac", "inputNumber", "password", "radioGroup"
    int showOrder = 0;
    bool required = false;
    QString description;
    QList<FormChoice> hashList;
    std::optional<int> maxLength;
    std::optional<int> minValue;
    std::optional<int> maxValue;
    bool isReadOnly = false;
    bool hidden = true;
    bool hasBindList = false;
    bool isAllowAll = false;
    QString paramName; // upper case
    nlohmann::ordered_json source; // the record, with the resolution step applied
};

namespace dynamic_form {

// Every error of a record (a required key missing or of another type) is one of these.
struct FormParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Fields of the enabled records, by ascending show order. On an error: the fields parsed before
// the bad record, in record order and unsorted; the error goes to the console and the debug log.
QList<FormFieldModel> parseForm(const QString& jsonText, const QString& locale);
// Throws FormParseError.
FormFieldModel parseFormItem(nlohmann::ordered_json record, const QString& locale);
QList<FormChoice> parseFormItemColumns(const nlohmann::ordered_json& hashList, const QString& locale);

// Width of the widest "*" + label + "：" at 14 px, hidden fields included; 0 for no field.
double getLabelMaxWidth(const QList<FormFieldModel>& fields);

// The buzzer master is the first field whose record has KeyID 219 or 251.
bool isBuzzerKeyId(const nlohmann::ordered_json& record);
QString getBuzzerKey(const QList<FormFieldModel>& fields);
// The master's bound keys; a list of one empty text when there is no master.
QStringList readBuzzerListFormField(const QList<FormFieldModel>& fields);
bool checkISBuzzerChild(const QString& key, const QStringList& keys);

// millimetres <-> dots, rounded to the nearest whole number with halves away from zero.
long long dotsToMillimetres(double dots, long long dpi);
long long millimetresToDots(double millimetres, long long dpi);
// A whole decimal number (an optional "-" and digits only); none otherwise.
std::optional<long long> wholeNumber(const QString& text);

} // namespace dynamic_form
} // namespace molv
