// The settings form's state: its fields, the form data and the bindings that show and hide fields.
// Reading from the printer is in dynamic_form_screen_state_read.cpp, writing in
// dynamic_form_screen_state_write.cpp.
#include "app/widgets/dynamic_form/dynamic_form_screen_state.h"

#include "app/request/http_api.h"
#include "app/tool/log_utils.h"
#include "app/widgets/controls/segmented_value.h"
#include "app/widgets/dynamic_form/buzzer_value.h"
#include "app/widgets/dynamic_form/form_record.h"

#include <QSet>
#include <stdexcept>

namespace molv {
namespace {

using Json = nlohmann::ordered_json;
using dynamic_form::valueText;
using dynamic_form::wholeNumber;
using form_record::isEmptyValue;
using form_record::text;

// The keys of the fields that a bound field's value shows: the ItemBindList of its HashList entry
// whose HashValue equals the value.
QStringList keysShownBy(const Json& source, const Json& value) {
    QStringList shown;
    const auto hashList = source.find("HashList");
    if (hashList == source.end() || !hashList->is_array()) return shown;
    for (const Json& entry : *hashList) {
        // A non-object entry yields its own end(), so the next line skips it instead of throwing.
        const auto hashValue = entry.is_object() ? entry.find("HashValue") : entry.end();
        // The comparison is between JSON values, not their text: a HashValue of "1" does not match
        // a chosen number 1.
        if (hashValue == entry.end() || *hashValue != value) continue;
        const auto items = entry.find("ItemBindList");
        if (items != entry.end() && items->is_array())
            for (const Json& k : *items) shown.append(valueText(k));
        // The first matching entry decides, and a later one with the same HashValue is ignored.
        break;
    }
    return shown;
}

// Every key the record controls, shown or not. Callers hide what is in this list but not in
// keysShownBy: with A and B bound and A shown, B is hidden.
QStringList boundKeys(const Json& source) {
    QStringList bound;
    const auto binds = source.find("ParamBindList");
    if (binds != source.end() && binds->is_array())
        for (const Json& k : *binds) bound.append(valueText(k));
    return bound;
}

} // namespace

// A null map is replaced by an empty one, so the methods can use formData_ without a check.
// Bindings are not followed here: the hidden flags stay as the list brought them until setFields
// or a value change works them out.
DynamicFormScreenState::DynamicFormScreenState(QList<FormFieldModel> fields, std::shared_ptr<FormData> formData,
                                               ChangeCallback onChange, QObject* parent)
    : QObject(parent), fields_(std::move(fields)),
      formData_(formData ? std::move(formData) : std::make_shared<FormData>()), onChange_(std::move(onChange)) {
    groupBuzzer();
}

// The grouping and the hidden flags are brought up to date before the signal, so a view that
// redraws on it finds the new list ready.
void DynamicFormScreenState::setFields(QList<FormFieldModel> fields) {
    fields_ = std::move(fields);
    groupBuzzer();
    showBoundFields();
    emit changed();
}

// Works out the hidden flags alone and leaves the values as they are, unlike handleChangeOf. A
// binding field with no entry in the form data is skipped, so its bound fields keep the flag they
// came with.
void DynamicFormScreenState::showBoundFields() {
    for (const FormFieldModel& master : std::as_const(fields_)) {
        if (!master.hasBindList || !formData_->contains(master.key)) continue;
        const QStringList bound = boundKeys(master.source);
        const QStringList shown = keysShownBy(master.source, formData_->value(master.key));
        for (FormFieldModel& other : fields_)
            if (bound.contains(other.key)) other.hidden = !shown.contains(other.key);
    }
}

DynamicFormScreenState::Json DynamicFormScreenState::shownValue(const FormFieldModel& f) const {
    const Json value = formData_->value(f.key, Json());
    const bool ip = f.type == QLatin1String("ip");
    if (!ip && f.type != QLatin1String("mac")) return value;
    const QString text = valueText(value);
    const bool shows = ip ? segmented::split(text, QStringLiteral("."), segmented::ipv4()).has_value()
                          : segmented::split(text, QStringLiteral(":"), segmented::mac()).has_value();
    return shows ? value : Json();
}

// The key stays in missing_ when the operator fills the field; the mark goes because the value is
// checked again here. An address that its boxes cannot hold counts as empty.
bool DynamicFormScreenState::isMarkedMissing(const QString& key) const {
    const FormFieldModel* f = field(key);
    return f && missing_.contains(key) && isEmptyValue(shownValue(*f));
}

// Both results are derived from fields_, so this must run after each replacement of the list;
// isBuzzerChild answers from them.
void DynamicFormScreenState::groupBuzzer() {
    buzzerChildList_ = dynamic_form::readBuzzerListFormField(fields_);
    buzzerKey_ = dynamic_form::getBuzzerKey(fields_);
}

const FormFieldModel* DynamicFormScreenState::field(const QString& key) const {
    for (const FormFieldModel& f : fields_)
        if (f.key == key) return &f;
    return nullptr;
}

// The pointer leads into fields_, so it must not be kept across a replacement of the list.
FormFieldModel* DynamicFormScreenState::mutableField(const QString& key) {
    for (FormFieldModel& f : fields_)
        if (f.key == key) return &f;
    return nullptr;
}

bool DynamicFormScreenState::offersSetting(const FormFieldModel& f, bool perItemButtons) const {
    // A field that must not go to several printers at once (an address) gets no row write then.
    return perItemButtons && !f.isReadOnly && !isBuzzerChild(f.key) &&
           (f.isAllowAll || HttpApi::batchIdsList().size() <= 1);
}

// This asks for exactly one connected printer, so none or two give no button. A read-only field
// can still have one.
bool DynamicFormScreenState::offersRead(const FormFieldModel& f, bool perItemButtons) const {
    return perItemButtons && HttpApi::connectIdsList().size() == 1 && !isBuzzerChild(f.key);
}

// Sends no signal and follows no bindings, since the editor that calls it holds the value already.
void DynamicFormScreenState::setValue(const QString& key, const Json& value) {
    formData_->insert(key, value);
}

// The value is stored and announced before the bindings run. If they throw, the error is logged
// and the choice still stands.
void DynamicFormScreenState::choose(const QString& key, const Json& value) {
    formData_->insert(key, value);
    emit changed();
    try {
        handleChange(key);
    } catch (const std::exception& e) {
        LogUtils::d(QStringLiteral("*** handleChange ***  ") + QString::fromUtf8(e.what()));
    }
}

void DynamicFormScreenState::handleChange(const QString& key) {
    for (int i = 0; i < fields_.size(); ++i) {
        if (fields_[i].key == key) {
            handleChangeOf(i);
            return;
        }
    }
}

void DynamicFormScreenState::handleChangeOf(int index) {
    // The chain of fields whose bindings are being followed: a cycle of bindings stops at itself.
    static thread_local QSet<QString> following;
    // A copy: the callback and the loop below may touch the field list.
    const FormFieldModel f = fields_[index];
    // With A bound to B and B bound to A, the second visit to A returns here. The set is shared by
    // all forms on the thread and holds bare keys.
    if (following.contains(f.key)) return;
    following.insert(f.key);
    // Takes the key out on every way out, exceptions included. A key left behind would stop that
    // field's bindings for the rest of the thread's life.
    struct Leave {
        QString key;
        ~Leave() { following.remove(key); }
    } leave{f.key};

    LogUtils::d(QStringLiteral("*** handleChange ***   field.label--------------> ") + f.label);
    const Json value = formData_->value(f.key, Json());
    const auto binds = f.source.find("ParamBindList");
    if (binds == f.source.end() || !binds->is_array()) throw std::runtime_error("the record has no ParamBindList");
    LogUtils::d(QStringLiteral("*** handleChange ***  source paramBindList is >") + text(binds->dump()));
    // Comes before the check for an empty list, so a field that binds nothing still reports its
    // value to the page.
    if (onChange_) {
        LogUtils::d(QStringLiteral("*** handleChange ***  onChange(") + f.label + QStringLiteral(")"));
        onChange_(f, value);
    }
    if (binds->empty()) return;
    const QStringList bound = boundKeys(f.source);
    const auto hashList = f.source.find("HashList");
    if (hashList == f.source.end() || !hashList->is_array()) throw std::runtime_error("the record has no HashList");
    const QStringList shown = keysShownBy(f.source, value);

    for (int k = 0; k < fields_.size(); ++k) {
        FormFieldModel& other = fields_[k];
        if (!bound.contains(other.key)) continue;
        other.hidden = !shown.contains(other.key);
        if (other.hidden) {
            // Hiding overwrites the value in the form data but leaves oldValues_ alone; that is
            // where the branches below find it when the field is shown again.
            formData_->insert(other.key, "");
        } else if (!oldValues_.contains(other.key)) {
            formData_->insert(other.key, Json());
        } else {
            Json old = oldValues_.value(other.key);
            // Two zero bounds mean no limits. An absent bound does not equal 0, so it is tested
            // separately below.
            const bool unbounded = other.minValue == 0 && other.maxValue == 0;
            if (other.type == QLatin1String("inputNumber") && !unbounded && !isEmptyValue(old)) {
                const auto n = wholeNumber(valueText(old));
                if (!n) throw std::runtime_error("the old value of a number field is not a whole number");
                // Brings the old value inside the present bounds: with 1 to 10, an old 25 becomes
                // 10 and an old 0 becomes 1. Only the copy changes; oldValues_ keeps what was
                // read.
                long long v = *n;
                if (other.maxValue && v > *other.maxValue)
                    v = *other.maxValue;
                else if (other.minValue && v < *other.minValue)
                    v = *other.minValue;
                old = QString::number(v).toStdString();
            }
            formData_->insert(other.key, old);
        }
        // A bound field may bind others, and its value was replaced just above, so its own
        // bindings are followed after that.
        if (other.hasBindList) handleChangeOf(k);
    }
    emit changed();
}

// Empties the map in place, so the page that shares it sees it empty too. The fields keep their
// hidden flags.
void DynamicFormScreenState::reset() {
    formData_->clear();
    oldValues_.clear();
    submitted_.reset();
    missing_.clear();
    emit changed();
}

// All values are stored before the first signal, so a listener that looks at another field finds
// the merged data. Bindings are not followed and the old values stay.
void DynamicFormScreenState::mergeValues(const FormData& values) {
    for (auto it = values.cbegin(); it != values.cend(); ++it) formData_->insert(it.key(), it.value());
    for (auto it = values.cbegin(); it != values.cend(); ++it) emit valueChanged(it.key());
}

} // namespace molv
