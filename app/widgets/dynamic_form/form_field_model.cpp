/*
 * Turns the JSON list of form item records into fields sorted by show order, and provides the unit
 * conversions and buzzer lookups that the form's writing uses. parseForm drops disabled records
 * and hands the others to parseFormItem, which checks the needed keys, lets applyResolution
 * rewrite length bounds for the connected printer, and then reads bounds, tip and choices from the
 * changed record. That order matters, because the bounds and the tip text depend on the rewriting.
 * A bad record throws, and parseForm catches it and returns what it has so far. The changed record
 * stays in the field's source, where the buzzer lookups find it.
 */
#include "app/widgets/dynamic_form/form_field_model.h"

#include "app/request/http_api.h"
#include "app/tool/console.h"
#include "app/tool/i18n.h"
#include "app/tool/json_read.h"
#include "app/tool/log.h"

#include <QFont>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace molv::dynamic_form {
namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void fail(const std::string& what) {
    throw FormParseError(what);
}

// The reference leads into the record and is good only until the record is changed. A null value
// passes here; the callers check the type.
const Json& required(const Json& record, const char* key) {
    const auto it = record.find(key);
    if (it == record.end()) fail(std::string("the record has no ") + key);
    return *it;
}

QString requiredText(const Json& record, const char* key) {
    const Json& v = required(record, key);
    if (!v.is_string()) fail(std::string(key) + " is not a text");
    return QString::fromStdString(v.get<std::string>());
}

bool requiredBool(const Json& record, const char* key) {
    const Json& v = required(record, key);
    if (!v.is_boolean()) fail(std::string(key) + " is not a boolean");
    return v.get<bool>();
}

int requiredInt(const Json& record, const char* key) {
    const Json& v = required(record, key);
    const std::optional<int> n = json_read::int32(v);
    if (!n) fail(std::string(key) + " is not an integer");
    return *n;
}

const Json& requiredList(const Json& record, const char* key) {
    const Json& v = required(record, key);
    if (!v.is_array()) fail(std::string(key) + " is not a list");
    return v;
}

// Absent and null both mean no value, but a value of a wrong type is still an error.
std::optional<int> optionalInt(const Json& record, const char* key) {
    const auto it = record.find(key);
    if (it == record.end() || it->is_null()) return std::nullopt;
    const std::optional<int> n = json_read::int32(*it);
    if (!n) fail(std::string(key) + " is not an integer");
    return *n;
}

double requiredNumber(const Json& record, const char* key) {
    const Json& v = required(record, key);
    if (!v.is_number()) fail(std::string(key) + " is not a number");
    return v.get<double>();
}

// Never fails: a missing, non-integer or unlisted InputType gives a plain input.
QString inputType(const Json& record) {
    const auto it = record.find("InputType");
    if (it == record.end() || !it->is_number_integer()) return QStringLiteral("input");
    switch (it->get<long long>()) {
    case 2: return QStringLiteral("select");
    case 3: return QStringLiteral("ip");
    case 4: return QStringLiteral("mac");
    case 5: return QStringLiteral("inputNumber");
    case 6: return QStringLiteral("password");
    case 7: return QStringLiteral("radioGroup");
    default: return QStringLiteral("input");
    }
}

// Lengths the printer keeps in dots get their bounds in millimetres of the connected resolution.
void applyResolution(Json& record) {
    const auto dpiType = record.find("GetDPIType");
    if (dpiType != record.end() && !dpiType->is_number_integer()) fail("GetDPIType is not an integer");
    // A record without GetDPIType counts as dependent on the resolution; only the integer 0
    // switches that off.
    const bool dpiDependent = dpiType == record.end() || dpiType->get<long long>() != 0;
    const auto range = record.find("RangeType");
    const bool length = range != record.end() && range->is_number_integer() && range->get<long long>() == 2;
    const QString dpiText = HttpApi::connectedPrinterDpi();
    // Without a connected resolution the record keeps the MinValue and MaxValue it came with, if
    // it has them.
    if (!dpiDependent || !length || dpiText.isEmpty() || dpiText == QLatin1String("0")) return;

    const auto dpi = wholeNumber(dpiText);
    if (!dpi) fail("the connected resolution is not a whole number");
    // The text "0" has already returned above, but a text such as "00" gets this far and would
    // lead to a division by zero.
    if (*dpi == 0) fail("the connected resolution is zero");
    const double min = requiredNumber(record, "Min");
    const double max = requiredNumber(record, "Max");
    // For example, Min 0 and Max 832 at 203 dpi give 0 and 832 / 203 * 25.4 = 104.1, so 104, and
    // the tip text then starts with "(0-104)".
    const long long minValue = dotsToMillimetres(min, *dpi);
    const long long maxValue = dotsToMillimetres(max, *dpi);
    record["MinValue"] = minValue;
    record["MaxValue"] = maxValue;
    if (minValue == 0 && maxValue == 0) return;
    // Taken after the two bounds are stored: an ordered_json object keeps its members in a vector,
    // so adding one could leave an earlier reference dangling.
    Json& tip = record["ParamTip"];
    const std::string tipName =
        tip.contains("TipName") && tip["TipName"].is_string() ? tip["TipName"].get<std::string>() : "";
    tip["TipName"] = "(" + std::to_string(minValue) + "-" + std::to_string(maxValue) + ")" + tipName;
}

} // namespace

std::optional<long long> wholeNumber(const QString& text) {
    // The pattern turns away forms that toLongLong would accept, such as "+5". The ok flag then
    // catches digits that do not fit into 64 bits.
    static const QRegularExpression kWhole(QStringLiteral("^-?[0-9]+$"));
    if (!kWhole.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const long long n = text.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return n;
}

long long dotsToMillimetres(double dots, long long dpi) {
    // The resolution must not be zero. Rounding makes the way back inexact: 832 dots at 203 dpi
    // give 104 mm, and 104 mm give 831 dots.
    return std::llround(dots / static_cast<double>(dpi) * 25.4);
}

long long millimetresToDots(double millimetres, long long dpi) {
    return std::llround(millimetres / 25.4 * static_cast<double>(dpi));
}

QList<FormChoice> parseFormItemColumns(const Json& hashList, const QString& locale) {
    QList<FormChoice> choices;
    if (hashList.is_null()) return choices;
    if (!hashList.is_array()) fail("HashList is not a list");
    for (const Json& entry : hashList) {
        if (!entry.is_object()) fail("a HashList entry is not an object");
        const QString name = requiredText(entry, "HashName");
        const Json& languages = requiredList(entry, "LanguageList");
        FormChoice c;
        c.label = i18n::getLanguageText(languages, locale, name);
        // A choice without HashValue gets a null value, and one without ShowOrder sorts as 0.
        c.value = entry.contains("HashValue") ? entry["HashValue"] : Json();
        c.order = optionalInt(entry, "ShowOrder").value_or(0);
        choices.append(std::move(c));
    }
    // The stable sort keeps choices of equal order as the configuration lists them.
    std::stable_sort(choices.begin(), choices.end(),
                     [](const FormChoice& a, const FormChoice& b) { return a.order < b.order; });
    return choices;
}

// Takes its own copy of the record, because applyResolution changes it and the field keeps it at
// the end.
FormFieldModel parseFormItem(Json record, const QString& locale) {
    if (!record.is_object()) fail("the record is not an object");
    FormFieldModel f;
    f.key = requiredText(record, "GUID");
    const QString paramName = requiredText(record, "ParamName");
    f.label = i18n::getLanguageText(requiredList(record, "LanguageList"), locale, paramName);
    {
        const Json& tip = required(record, "ParamTip");
        if (!tip.is_object()) fail("ParamTip is not an object");
        requiredList(tip, "LanguageList");
        if (tip.contains("TipName") && !tip["TipName"].is_string()) fail("TipName is not a text");
    }
    const bool allowNull = requiredBool(record, "IsAllowNull");
    f.isReadOnly = requiredBool(record, "IsReadOnly");
    f.showOrder = requiredInt(record, "ShowOrder");
    // Without this key the field keeps isAllowAll false, and submit leaves it out when several
    // printers are selected.
    if (record.contains("IsAllowAll")) f.isAllowAll = requiredBool(record, "IsAllowAll");
    f.maxLength = optionalInt(record, "MaxLength");
    f.hasBindList = !requiredList(record, "ParamBindList").empty();
    // The model starts out hidden, so a record without BindParamGUID stays hidden; an empty text
    // shows the field and any other text hides it.
    if (record.contains("BindParamGUID")) {
        f.hidden = !requiredText(record, "BindParamGUID").isEmpty();
    }

    f.type = inputType(record);
    // Adds MinValue and MaxValue: the record's members may move, so no reference into it is kept
    // across this call; the tip is looked up afresh below.
    applyResolution(record);
    f.minValue = optionalInt(record, "MinValue");
    f.maxValue = optionalInt(record, "MaxValue");
    const Json& finalTip = record["ParamTip"];
    const QString tipName =
        finalTip.contains("TipName") ? QString::fromStdString(finalTip["TipName"].get<std::string>()) : QString();
    f.description = i18n::getLanguageText(finalTip["LanguageList"], locale, tipName);
    f.hashList = parseFormItemColumns(record.contains("HashList") ? record["HashList"] : Json(), locale);
    f.required = !allowNull;
    f.paramName = paramName.toUpper();
    // Must follow the last read of the record, since finalTip and the other references lead into
    // it.
    f.source = std::move(record);
    return f;
}

QList<FormFieldModel> parseForm(const QString& jsonText, const QString& locale) {
    QList<FormFieldModel> fields;
    try {
        const Json list = json_read::parse(jsonText.toStdString());
        if (!list.is_array()) fail("the form is not a list");
        for (const Json& record : list) {
            if (record.is_object()) {
                const auto enable = record.find("IsEnable");
                // Only a boolean false drops a record. One without IsEnable, or with another type
                // there, is parsed, and an entry that is no object fails in parseFormItem.
                if (enable != record.end() && enable->is_boolean() && !enable->get<bool>()) continue;
            }
            fields.append(parseFormItem(record, locale));
        }
    } catch (const std::exception& e) {
        console::print(QStringLiteral("Error parsing JSON data: ") + QString::fromUtf8(e.what()));
        log::debugLog(e);
        return fields;
    }
    std::stable_sort(fields.begin(), fields.end(),
                     [](const FormFieldModel& a, const FormFieldModel& b) { return a.showOrder < b.showOrder; });
    return fields;
}

double getLabelMaxWidth(const QList<FormFieldModel>& fields) {
    QFont font;
    font.setPixelSize(14);
    const QFontMetricsF metrics(font);
    double widest = 0;
    // The star is measured for optional fields too, so the width does not depend on which fields
    // are required.
    for (const FormFieldModel& f : fields)
        widest = std::max(widest, metrics.horizontalAdvance(QStringLiteral("*") + f.label + QStringLiteral("：")));
    return widest;
}

bool isBuzzerKeyId(const Json& record) {
    if (!record.is_object()) return false;
    const auto it = record.find("KeyID");
    if (it == record.end() || !it->is_number_integer()) return false;
    // The number must be an integer in the JSON; the text "219" does not make a master.
    const long long id = it->get<long long>();
    return id == 219 || id == 251;
}

namespace {
const FormFieldModel* buzzerMaster(const QList<FormFieldModel>& fields) {
    // A record without an integer KeyID cannot be the master; the walk goes on past it.
    for (const FormFieldModel& f : fields)
        if (isBuzzerKeyId(f.source)) return &f;
    return nullptr;
}
} // namespace

QString getBuzzerKey(const QList<FormFieldModel>& fields) {
    const FormFieldModel* master = buzzerMaster(fields);
    return master ? master->key : QString();
}

// A master without a usable ParamBindList gives an empty list, which differs from the list with
// one empty text given when there is no master. Entries that are not texts are passed over.
QStringList readBuzzerListFormField(const QList<FormFieldModel>& fields) {
    const FormFieldModel* master = buzzerMaster(fields);
    if (!master) return {QString()};
    QStringList keys;
    const auto it = master->source.find("ParamBindList");
    if (it != master->source.end() && it->is_array())
        for (const Json& k : *it)
            if (k.is_string()) keys.append(QString::fromStdString(k.get<std::string>()));
    return keys;
}

bool checkISBuzzerChild(const QString& key, const QStringList& keys) {
    return keys.contains(key);
}

} // namespace molv::dynamic_form
