#include "app/widgets/dynamic_form/dynamic_form_screen_state.h"

#include "app/request/async_task.h"
#include "app/request/dynamic_form.h"
#include "app/request/http_api.h"
#include "app/request/printer_name.h"
#include "app/request/promise.h"
#include "app/request/read_dpi_by_config.h"
#include "app/request/reconnect.h"
#include "app/tool/codec/custom_instruction.h"
#include "app/tool/json_read.h"
#include "app/tool/log.h"
#include "app/tool/log_utils.h"
#include "app/tool/redact.h"
#include "app/widgets/controls/segmented_value.h"
#include "app/widgets/dynamic_form/buzzer_value.h"
#include "app/widgets/dynamic_form/wifi_name.h"
#include "platform/core/translator.h"
#include "platform/engine/detach.h"
#include "platform/engine/nothing_to_do.h"
#include "platform/engine/settings.h"
#include "platform/engine/steady_timer.h"

#include <QCoreApplication>
#include <QSet>
#include <functional>
#include <limits>
#include <utility>

namespace molv {
namespace {

using Json = nlohmann::ordered_json;
using dynamic_form::valueText;
using dynamic_form::wholeNumber;

const QString kSendHead = QStringLiteral("*** makeSinglePrinterTask ***  ************************** send ");
const QString kStars = QStringLiteral(" ****************************");

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

QString jsonText(const Json& record, const char* key) {
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? text(it->get<std::string>()) : QString();
}

std::optional<long long> jsonInt(const Json& record, const char* key) {
    if (!record.is_object()) return std::nullopt;
    const auto it = record.find(key);
    if (it == record.end()) return std::nullopt;
    return json_read::int64(*it);
}

int requiredInt(const Json& record, const char* key) {
    const auto v = jsonInt(record, key);
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        throw dynamic_form::FormParseError(std::string("the record has no integer ") + key);
    return static_cast<int>(*v);
}

QString requiredText(const Json& record, const char* key) {
    const auto it = record.find(key);
    if (it == record.end() || !it->is_string())
        throw dynamic_form::FormParseError(std::string("the record has no text ") + key);
    return text(it->get<std::string>());
}

double requiredNumber(const Json& record, const char* key) {
    const auto it = record.find(key);
    if (it == record.end() || !it->is_number())
        throw dynamic_form::FormParseError(std::string("the record has no number ") + key);
    return it->get<double>();
}

bool isEmptyValue(const Json& v) {
    return v.is_null() || (v.is_string() && v.get_ref<const std::string&>().empty());
}

// A length the printer keeps in dots and the operator enters in millimetres. A record without
// GetDPIType counts as resolution-dependent, as when its bounds were converted.
bool isLengthItem(const Json& source) {
    return jsonInt(source, "GetDPIType").value_or(1) != 0 && jsonInt(source, "RangeType") == 2;
}

Result failure(const QString& key, const QString& message) {
    return Result{key, false, QString(), message, QStringLiteral("0")};
}

QCoro::Task<void> sendUnchecked(QString handle, QString hex) {
    try {
        QCoro::Task<Json> send = promise::getWriteData(handle, hex);
        co_await std::move(send);
    } catch (const std::exception& e) {
        LogUtils::d(QStringLiteral("*** makeSinglePrinterTask ***  ") + QString::fromUtf8(e.what()));
    }
}

// Each name once, at its first place, with "reset_printer" behind all others.
QStringList followUpOrder(const QStringList& names) {
    QStringList order;
    bool reset = false;
    for (const QString& n : names) {
        if (n == QLatin1String("reset_printer"))
            reset = true;
        else if (!order.contains(n))
            order.append(n);
    }
    if (reset) order.append(QStringLiteral("reset_printer"));
    return order;
}

// The keys of the fields that a bound field's value shows: the ItemBindList of its HashList entry
// whose HashValue equals the value.
QStringList keysShownBy(const Json& source, const Json& value) {
    QStringList shown;
    const auto hashList = source.find("HashList");
    if (hashList == source.end() || !hashList->is_array()) return shown;
    for (const Json& entry : *hashList) {
        const auto hashValue = entry.is_object() ? entry.find("HashValue") : entry.end();
        if (hashValue == entry.end() || *hashValue != value) continue;
        const auto items = entry.find("ItemBindList");
        if (items != entry.end() && items->is_array())
            for (const Json& k : *items) shown.append(valueText(k));
        break;
    }
    return shown;
}

QStringList boundKeys(const Json& source) {
    QStringList bound;
    const auto binds = source.find("ParamBindList");
    if (binds != source.end() && binds->is_array())
        for (const Json& k : *binds) bound.append(valueText(k));
    return bound;
}

} // namespace

DynamicFormScreenState::DynamicFormScreenState(QList<FormFieldModel> fields, std::shared_ptr<FormData> formData,
                                               ChangeCallback onChange, QObject* parent)
    : QObject(parent), fields_(std::move(fields)),
      formData_(formData ? std::move(formData) : std::make_shared<FormData>()), onChange_(std::move(onChange)) {
    groupBuzzer();
}

void DynamicFormScreenState::setFields(QList<FormFieldModel> fields) {
    fields_ = std::move(fields);
    groupBuzzer();
    showBoundFields();
    emit changed();
}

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

bool DynamicFormScreenState::isMarkedMissing(const QString& key) const {
    const FormFieldModel* f = field(key);
    return f && missing_.contains(key) && isEmptyValue(shownValue(*f));
}

void DynamicFormScreenState::groupBuzzer() {
    buzzerChildList_ = dynamic_form::readBuzzerListFormField(fields_);
    buzzerKey_ = dynamic_form::getBuzzerKey(fields_);
}

const FormFieldModel* DynamicFormScreenState::field(const QString& key) const {
    for (const FormFieldModel& f : fields_)
        if (f.key == key) return &f;
    return nullptr;
}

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

bool DynamicFormScreenState::offersRead(const FormFieldModel& f, bool perItemButtons) const {
    return perItemButtons && HttpApi::connectIdsList().size() == 1 && !isBuzzerChild(f.key);
}

void DynamicFormScreenState::setValue(const QString& key, const Json& value) {
    formData_->insert(key, value);
}

void DynamicFormScreenState::choose(const QString& key, const Json& value) {
    formData_->insert(key, value);
    emit changed();
    try {
        handleChange(key);
    } catch (const std::exception& e) {
        LogUtils::d(QStringLiteral("*** handleChange ***  ") + QString::fromUtf8(e.what()));
    }
}

// ---- reading ----

QCoro::Task<Result> DynamicFormScreenState::makeFormItemTask(QString handle, Json item, Type type, bool clearBuffer) {
    const QString value = valueText(item.value("value", Json()));
    const Json source = item.value("source", Json());
    LogUtils::d(QStringLiteral("***makeFormItemTask*** Start send item source->") + text(source.dump()));
    if (!source.is_object()) throw dynamic_form::FormParseError("the item has no record");
    FormItemConfig config;
    config.functionType = requiredInt(source, "FunctionType");
    config.keyID = requiredInt(source, "KeyID");
    config.keyLength = requiredInt(source, "KeyLength");
    config.keyType = requiredInt(source, "KeyType");
    config.valID = requiredText(source, "ValID");
    config.keyScalerType = requiredInt(source, "KeyScalerType");
    config.keyScalerParam = requiredInt(source, "KeyScalerParam");
    config.keyEncoding = requiredText(source, "KeyEncode");
    config.getDPIType = requiredInt(source, "GetDPIType");
    config.rangeType = requiredInt(source, "RangeType");
    const QString key = valueText(item.value("key", Json()));
    QCoro::Task<Result> send = dynamic_form::sendData(handle, key, config, clearBuffer ? 1 : 0, type, value);
    Result result = co_await std::move(send);
    co_return result;
}

namespace {

struct FieldToRead {
    int index = 0; // in the form's field list: the first field clears the printer's buffer
    QString key;
    QString label;
    Json source;
};
struct FormRead {
    bool single = false;
    QList<FieldToRead> fields;
};
struct ReadOutcome {
    bool single = false;
    bool reached = false; // a printer was there to ask
    bool failed = false;
    QList<InfoItem> rows; // the fields that could not be read
    std::optional<qint64> printer; // the printer asked, once known
};

// Reads the fields from the first selected printer; each value goes to onRead as it arrives.
QCoro::Task<ReadOutcome> readForm(FormRead request,
                                  std::function<void(const DynamicFormScreenState::FieldRead&)> onRead) {
    ReadOutcome outcome;
    outcome.single = request.single;
    try {
        QCoro::Task<QList<connectResult>> reopen = reconnect::reconnect1();
        co_await std::move(reopen);
        if (HttpApi::batchIdsList().isEmpty()) {
            LogUtils::d(QStringLiteral("重连1batchIdsList是空的"));
            co_return outcome;
        }
        const qint64 id = HttpApi::batchIdsList().first();
        outcome.printer = id;
        if (!HttpApi::printerIdMap().contains(id)) throw std::runtime_error("the printer to read has no handle");
        const QString handle = HttpApi::printerIdMap().value(id);

        LogUtils::d(QStringLiteral("---- clear catch start ----"));
        QCoro::Task<Json> drain = promise::getReadData(handle, 1);
        co_await std::move(drain);
        LogUtils::d(QStringLiteral("---- clear catch end ----"));
        const QString dpi = HttpApi::connectedPrinterDpi();
        outcome.reached = true;

        for (const FieldToRead& f : std::as_const(request.fields)) {
            LogUtils::d(QStringLiteral("************************** read  ") + f.label +
                        QStringLiteral(" start **************************"));
            Json item = {{"key", f.key.toStdString()}, {"source", f.source}};
            QCoro::Task<Result> ask = DynamicFormScreenState::makeFormItemTask(handle, item, Type::read, f.index == 0);
            const Result result = co_await std::move(ask);

            QString value = result.data;
            if (!dpi.isEmpty() && jsonInt(f.source, "RangeType") == 2 && !value.isEmpty()) {
                const auto d = wholeNumber(dpi);
                if (!d) throw std::runtime_error("the connected resolution is not a whole number");
                if (*d > 0) {
                    const auto dots = wholeNumber(value);
                    if (!dots) throw std::runtime_error("a length read from the printer is not a whole number");
                    value = QString::number(dynamic_form::dotsToMillimetres(static_cast<double>(*dots), *d));
                } else {
                    LogUtils::d(QStringLiteral("***readData***   readPrinterDPI<0"));
                }
            }

            DynamicFormScreenState::FieldRead read;
            read.index = f.index;
            read.key = f.key;
            if (dynamic_form::isBuzzerKeyId(f.source) && result.succeeded) {
                const QString master = dynamic_form::getBuzzerData(value, 0);
                read.value = master.toStdString();
                read.oldValues.append({f.key, read.value});
                const Json binds = f.source.value("ParamBindList", Json::array());
                for (size_t j = 0; binds.is_array() && j < binds.size(); ++j) {
                    read.oldValues.append({valueText(binds[j]),
                                           dynamic_form::getBuzzerData(value, static_cast<int>(j) + 1).toStdString()});
                }
            } else {
                read.value = value.toStdString();
                read.oldValues.append({f.key, read.value});
            }

            const auto dpiNumber = wholeNumber(dpi);
            if (!dpi.isEmpty() && jsonInt(f.source, "GetDPIType").value_or(1) != 0 &&
                jsonInt(f.source, "RangeType") == 2 && dpiNumber && *dpiNumber >= 1) {
                const long long min = dynamic_form::dotsToMillimetres(requiredNumber(f.source, "Min"), *dpiNumber);
                const long long max = dynamic_form::dotsToMillimetres(requiredNumber(f.source, "Max"), *dpiNumber);
                read.millimetreBounds = std::pair<int, int>(static_cast<int>(min), static_cast<int>(max));
            }

            onRead(read);
            if (!result.succeeded) outcome.rows.append(InfoItem{f.label, result.message});
            LogUtils::d(QStringLiteral("************************** read ") + f.label +
                        QStringLiteral(" end **************************\n"));
            if (request.single) {
                LogUtils::d(QStringLiteral("***readData***   读取指定项成功，执行结束就退出"));
                break;
            }
        }
    } catch (const std::exception& e) {
        // C++ keeps no stack trace of an exception; the error names the step.
        LogUtils::d(QStringLiteral("error:") + QString::fromUtf8(e.what()) + QStringLiteral(", "));
        log::debugLog(e);
        outcome.failed = true;
    }
    co_return outcome;
}

QCoro::Task<void> thenLog(QCoro::Task<void> task, QString line) {
    co_await std::move(task);
    LogUtils::d(line);
}

// Writes to every printer of the batch; the printers are opened again a little later, whether or
// not the form is still there, because the follow-up commands may have restarted them.
QCoro::Task<QList<DynamicFormScreenState::PrinterWriteResult>>
writeBatch(QList<DynamicFormScreenState::PrinterWrite> writes, int reopenDelayMs) {
    using Write = DynamicFormScreenState::PrinterWrite;
    using Written = DynamicFormScreenState::PrinterWriteResult;
    QCoro::Task<QList<Written>> batch = asyncTask::asyncTaskCompleter<Write, Written>(
        std::move(writes), &DynamicFormScreenState::makeSinglePrinterTask);
    QList<Written> results = co_await std::move(batch);
    afterAtLeast(reopenDelayMs, qApp, [] {
        LogUtils::d(QStringLiteral("0.5秒后执行重连"));
        detach(reconnect::reconnect1());
    });
    co_return results;
}

} // namespace

QCoro::Task<void> DynamicFormScreenState::readData(bool single, QString key) {
    return startRead(reads_, single, std::move(key));
}

QCoro::Task<void> DynamicFormScreenState::startRead(Jobs& jobs, bool single, QString key) {
    FormRead request;
    request.single = single;
    for (int i = 0; i < fields_.size(); ++i) {
        const FormFieldModel& f = fields_[i];
        if (single && f.key.toUpper() != key.toUpper()) continue;
        if (isBuzzerChild(f.key)) continue;
        request.fields.append(FieldToRead{i, f.key, f.label, f.source});
        // The first match only.
        if (single) break;
    }
    return jobs.run(readForm(std::move(request), jobs.relay([this](const FieldRead& read) { applyRead(read); })),
                    [this](ReadOutcome outcome) {
                        reports_.idle();
                        // A failure names the printer: the rows name only the fields.
                        const QString reason = molv::tr(QStringLiteral("readFail"));
                        const QString failed = outcome.printer ? namedNotice(*outcome.printer, reason) : reason;
                        if (outcome.failed) {
                            reports_.notice(failed, Reports::Kind::failure);
                        } else if (!outcome.rows.isEmpty()) {
                            reports_.notice(failed, Reports::Kind::failure);
                            emit readFailuresReported(outcome.rows);
                        } else if (outcome.reached && !outcome.single)
                            reports_.notice(molv::tr(QStringLiteral("readSuccess")), Reports::Kind::success);
                    });
}

// Throws where the read must end: the read then fails as a whole.
void DynamicFormScreenState::applyRead(const FieldRead& read) {
    // The page may have handed the form another field list meanwhile.
    if (read.index >= fields_.size() || fields_[read.index].key != read.key)
        throw std::runtime_error("the form's fields changed during the read");
    formData_->insert(read.key, read.value);
    for (const auto& [key, old] : read.oldValues) oldValues_.insert(key, old);
    if (read.millimetreBounds) {
        FormFieldModel& f = fields_[read.index];
        const auto [min, max] = *read.millimetreBounds;
        f.minValue = min;
        f.maxValue = max;
        f.description = min == 0 && max == 0 ? QStringLiteral("mm") : QStringLiteral("(%1-%2mm)").arg(min).arg(max);
    }
    emit valueChanged(read.key);
    handleChangeOf(read.index);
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
    if (following.contains(f.key)) return;
    following.insert(f.key);
    struct Leave {
        QString key;
        ~Leave() { following.remove(key); }
    } leave{f.key};

    LogUtils::d(QStringLiteral("*** handleChange ***   field.label--------------> ") + f.label);
    const Json value = formData_->value(f.key, Json());
    const auto binds = f.source.find("ParamBindList");
    if (binds == f.source.end() || !binds->is_array()) throw std::runtime_error("the record has no ParamBindList");
    LogUtils::d(QStringLiteral("*** handleChange ***  source paramBindList is >") + text(binds->dump()));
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
            formData_->insert(other.key, "");
        } else if (!oldValues_.contains(other.key)) {
            formData_->insert(other.key, Json());
        } else {
            Json old = oldValues_.value(other.key);
            const bool unbounded = other.minValue == 0 && other.maxValue == 0;
            if (other.type == QLatin1String("inputNumber") && !unbounded && !isEmptyValue(old)) {
                const auto n = wholeNumber(valueText(old));
                if (!n) throw std::runtime_error("the old value of a number field is not a whole number");
                long long v = *n;
                if (other.maxValue && v > *other.maxValue)
                    v = *other.maxValue;
                else if (other.minValue && v < *other.minValue)
                    v = *other.minValue;
                old = QString::number(v).toStdString();
            }
            formData_->insert(other.key, old);
        }
        if (other.hasBindList) handleChangeOf(k);
    }
    emit changed();
}

QCoro::Task<void> DynamicFormScreenState::readItem(QString key) {
    LogUtils::d(QStringLiteral("连接数量HttpApi.connectIdsList.length") +
                QString::number(HttpApi::connectIdsList().size()));
    if (itemReads_.isRunning()) return nothingToDo();
    LogUtils::d(QStringLiteral("per item read Start"));
    QCoro::Task<void> read = startRead(itemReads_, true, std::move(key));
    return thenLog(std::move(read), QStringLiteral("per item read end"));
}

QCoro::Task<void> DynamicFormScreenState::scanWifi(QString key) {
    return wifi_.run(wifi::currentWifiName(), [this, key](const std::optional<QString>& name) {
        formData_->insert(key, name ? Json(name->toStdString()) : Json());
        LogUtils::d(QStringLiteral("read wifiName is:") + (name ? redact::hidden(*name) : QString()));
        emit valueChanged(key);
    });
}

// ---- writing ----

std::optional<QList<Json>> DynamicFormScreenState::submit() {
    const bool severalPrinters = HttpApi::batchIdsList().size() > 1;
    QList<const FormFieldModel*> candidates;
    for (const FormFieldModel& f : std::as_const(fields_))
        if (!f.hidden && !f.isReadOnly && (f.isAllowAll || !severalPrinters)) candidates.append(&f);
    if (candidates.isEmpty()) return std::nullopt;

    missing_.clear();
    for (const FormFieldModel* f : candidates)
        if (f->required && isEmptyValue(shownValue(*f))) missing_.insert(f->key);
    if (!missing_.isEmpty()) {
        reports_.notice(molv::tr(QStringLiteral("unNoneTip")), Reports::Kind::failure);
        for (const FormFieldModel* f : candidates) {
            if (!missing_.contains(f->key)) continue;
            LogUtils::d(QStringLiteral("控件内容->") + valueText(formData_->value(f->key, Json())));
            LogUtils::d(molv::tr(QStringLiteral("unNoneTip")) + QStringLiteral("->") + f->label);
        }
        emit changed();
        return std::nullopt;
    }

    QList<Json> items;
    std::optional<Json> masterItem;
    QStringList keys;
    replaced_.clear();
    for (const FormFieldModel* f : candidates) {
        const Json current = formData_->value(f->key, Json());
        // An address the editor shows empty is not sent.
        if (current == oldValue(f->key) || shownValue(*f) != current) continue;
        if (isBuzzerChild(f->key) && !masterItem) {
            const FormFieldModel* master = field(buzzerKey_);
            masterItem = Json{{"value", formData_->value(buzzerKey_, Json())},
                              {"key", buzzerKey_.toStdString()},
                              {"source", master ? master->source : Json()}};
        }
        replaced_.insert(f->key, oldValues_.contains(f->key) ? std::optional<Json>(oldValue(f->key)) : std::nullopt);
        oldValues_.insert(f->key, current);
        items.append(Json{{"value", current}, {"key", f->key.toStdString()}, {"source", f->source}});
        keys.append(f->key);
        LogUtils::d(QStringLiteral("dataDot1-->") + keys.join(u','));
    }
    // Keys only: a value can be a password.
    LogUtils::d(QStringLiteral("dataDot1-->") + keys.join(u','));
    if (items.isEmpty()) {
        reports_.notice(molv::tr(QStringLiteral("tbNotChangeTip")));
        return std::nullopt;
    }
    if (masterItem && !keys.contains(buzzerKey_)) items.append(*masterItem);
    submitted_ = *formData_;
    return items;
}

std::optional<QList<Json>> DynamicFormScreenState::submitSpecifiedItem(QString key) {
    const FormFieldModel* f = field(key);
    if (!f) return std::nullopt;
    const Json value = shownValue(*f);
    if (isEmptyValue(value)) {
        reports_.notice(QStringLiteral("item ") + f->label + QStringLiteral(" is null"), Reports::Kind::failure);
        return std::nullopt;
    }
    replaced_.clear();
    replaced_.insert(key, oldValues_.contains(key) ? std::optional<Json>(oldValue(key)) : std::nullopt);
    oldValues_.insert(key, value);
    submitted_ = *formData_;
    return QList<Json>{Json{{"value", value}, {"key", key.toStdString()}, {"source", f->source}}};
}

QCoro::Task<void> DynamicFormScreenState::settingItem(QString key) {
    const FormFieldModel* f = field(key);
    // The same rule as for offering the button: the click may come from a form drawn before.
    if (!f || !offersSetting(*f, true)) return nothingToDo();
    std::optional<QList<Json>> items = submitSpecifiedItem(key);
    if (!items) return nothingToDo();
    reports_.busy(molv::tr(QStringLiteral("writing")));
    if (HttpApi::batchIdsList().isEmpty()) {
        reports_.idle();
        return nothingToDo();
    }
    const int pauseMs = Settings::instance().timeoutMs(QStringLiteral("form.setting_pause"), 100);
    return pauses_.run(pauseAtLeast(pauseMs), [this, items = *items] {
        reports_.idle();
        detach(writeData(items));
    });
}

QCoro::Task<DynamicFormScreenState::PrinterWriteResult>
DynamicFormScreenState::makeSinglePrinterTask(PrinterWrite params) {
    PrinterWriteResult result;
    result.id = params.id;
    // Every printer converts its own copy: what one printer's resolution gives stays with it.
    QList<Json> items = params.items;
    try {
        if (!HttpApi::printerIdMap().contains(params.id)) {
            for (const Json& item : items) {
                const QString key = valueText(item.value("key", Json()));
                if (!dynamic_form::checkISBuzzerChild(key, params.buzzerChildList))
                    result.failures.append(failure(key, molv::tr(QStringLiteral("formPrinterNotOpen"))));
            }
            co_return result;
        }
        const QString handle = HttpApi::printerIdMap().value(params.id);
        QCoro::Task<QString> dpiRead = readDpiByConfig(handle);
        const QString dpiText = co_await std::move(dpiRead);
        LogUtils::d(QStringLiteral("*** makeSinglePrinterTask ***  download item,current printer dpi is->") + dpiText);
        const auto dpi = wholeNumber(dpiText);
        const bool dpiUsable = dpi && *dpi > 0;

        QSet<int> refused; // items that cannot be written to this printer
        for (int i = 0; i < items.size(); ++i) {
            Json& item = items[i];
            const Json source = item.value("source", Json());
            if (!isLengthItem(source)) continue;
            const QString key = valueText(item.value("key", Json()));
            if (dpiUsable) {
                const QString old = valueText(item.value("value", Json()));
                const auto mm = wholeNumber(old);
                if (!mm) {
                    result.failures.append(failure(key, molv::tr(QStringLiteral("formInvalidValue"))));
                    refused.insert(i);
                    continue;
                }
                LogUtils::d(QStringLiteral("*** makeSinglePrinterTask ***  change value by dpi,old value >") +
                            redact::hidden(old));
                const QString dots = QString::number(dynamic_form::millimetresToDots(static_cast<double>(*mm), *dpi));
                item["value"] = dots.toStdString();
                LogUtils::d(QStringLiteral("*** makeSinglePrinterTask ***  download item,change value by dpi,change-") +
                            jsonText(source, "ParamName") + QStringLiteral(" as dot,new value is") +
                            redact::hidden(dots));
            } else if (params.showsMillimetres) {
                // The operator entered millimetres: written unconverted they would be taken as dots.
                result.failures.append(failure(key, molv::tr(QStringLiteral("formDpiUnknown"))));
                refused.insert(i);
            }
        }

        bool unlock = false;
        for (const Json& item : items) unlock = unlock || jsonInt(item.value("source", Json()), "FunctionType") == 1;
        if (unlock) {
            const QString hex = custom_instruction::doCommand(QStringLiteral("unlock_para"));
            LogUtils::d(QStringLiteral("*** makeSinglePrinterTask ***  unlock_para->") + hex);
            QCoro::Task<void> send = sendUnchecked(handle, hex);
            co_await std::move(send);
        }

        int written = 0;
        QStringList followUps;
        for (int i = 0; i < items.size(); ++i) {
            Json& item = items[i];
            const Json source = item.value("source", Json());
            const QString key = valueText(item.value("key", Json()));
            const QString name = jsonText(source, "ParamName");
            LogUtils::d(QStringLiteral("*** makeSinglePrinterTask *** 下发名称1************************** send ") +
                        name + QStringLiteral(" start ****************************"));
            if (dynamic_form::checkISBuzzerChild(key, params.buzzerChildList)) {
                LogUtils::d(QStringLiteral("buzzerChildList 跳过") + name);
                continue;
            }
            if (refused.contains(i)) continue;
            if (dynamic_form::isBuzzerKeyId(source)) {
                try {
                    item["value"] =
                        dynamic_form::saveBuzzer(params.buzzerChildList, items, params.formData).toStdString();
                } catch (const std::exception& e) {
                    LogUtils::d(QStringLiteral("*** makeSinglePrinterTask ***  ") + QString::fromUtf8(e.what()));
                    result.failures.append(failure(key, molv::tr(QStringLiteral("formInvalidValue"))));
                    continue;
                }
            }
            const QString followUp = jsonText(source, "FollowUp");
            LogUtils::d(kSendHead + name + QStringLiteral(" start") + kStars);
            LogUtils::d(kSendHead + followUp + kStars);
            for (const QString& part : followUp.split(u';', Qt::SkipEmptyParts)) followUps.append(part);
            LogUtils::d(QStringLiteral("*** makeSinglePrinterTask ***  下载参数:") + name);

            std::optional<Result> outcome;
            try {
                QCoro::Task<Result> write = makeFormItemTask(handle, item, Type::write, written == 0);
                outcome = co_await std::move(write);
            } catch (const std::exception& e) {
                // The error text may quote the value; only the field is named.
                LogUtils::d(QStringLiteral("*** makeSinglePrinterTask ***  cannot encode ") + name);
            }
            if (!outcome) {
                result.failures.append(failure(key, molv::tr(QStringLiteral("formInvalidValue"))));
                continue;
            }
            if (!outcome->succeeded) result.failures.append(*outcome);
            ++written;
            LogUtils::d(kSendHead + name + QStringLiteral(" end") + kStars + QStringLiteral("\n"));
        }

        if (!followUps.isEmpty()) {
            LogUtils::d(QStringLiteral("*** makeSinglePrinterTask ***  **************************  结束指令 start "
                                       "****************************"));
            for (const QString& command : followUpOrder(followUps)) {
                QCoro::Task<void> send = sendUnchecked(handle, custom_instruction::doCommand(command));
                co_await std::move(send);
            }
            LogUtils::d(QStringLiteral("*** makeSinglePrinterTask ***  ************************** 结束指令 end "
                                       "****************************\n"));
        }
    } catch (const std::exception& e) {
        // The batch waits for every printer: this one ends, reported as failed.
        LogUtils::d(QStringLiteral("*** makeSinglePrinterTask ***  ") + QString::fromUtf8(e.what()));
        if (result.failures.isEmpty() && !items.isEmpty())
            result.failures.append(failure(valueText(items.first().value("key", Json())), statusText(Status::fail)));
        result.stopped = true;
    }
    co_return result;
}

QCoro::Task<void> DynamicFormScreenState::writeData(QList<Json> items) {
    if (items.isEmpty() || HttpApi::batchIdsList().isEmpty()) return nothingToDo();
    const FormData snapshot = submitted_.value_or(*formData_);
    const auto dpi = wholeNumber(HttpApi::connectedPrinterDpi());
    QList<PrinterWrite> writes;
    for (const qint64 id : HttpApi::batchIdsList())
        writes.append(PrinterWrite{id, items, buzzerChildList_, snapshot, dpi && *dpi > 0});
    const int reopenDelayMs = Settings::instance().timeoutMs(QStringLiteral("form.reopen_delay"), 500);
    QCoro::Task<void> batch =
        writes_.run(writeBatch(std::move(writes), reopenDelayMs),
                    [this, replaced = std::exchange(replaced_, {}), items](const QList<PrinterWriteResult>& results) {
                        putBackFailed(replaced, items, results);
                        emit changed();
                        reports_.idle();
                        try {
                            const QList<InfoGroupItem> groups = failureGroups(results);
                            if (groups.isEmpty())
                                reports_.notice(molv::tr(QStringLiteral("writeSuccess")), Reports::Kind::success);
                            else
                                emit writeFailuresReported(groups);
                        } catch (const std::exception& e) {
                            reports_.notice(molv::tr(QStringLiteral("writeFail")), Reports::Kind::failure);
                            LogUtils::d(QStringLiteral("下发异常-----------") + QString::fromUtf8(e.what()));
                            log::debugLog(e);
                        }
                    });
    // The editors turn read-only while the batch runs.
    emit changed();
    return batch;
}

void DynamicFormScreenState::putBackFailed(const QMap<QString, std::optional<Json>>& replaced, const QList<Json>& items,
                                           const QList<PrinterWriteResult>& results) {
    QSet<QString> failed;
    for (const PrinterWriteResult& r : results) {
        for (const Result& f : r.failures) failed.insert(f.itemKey);
        if (r.stopped)
            for (const Json& item : items) failed.insert(valueText(item.value("key", Json())));
    }
    // The buzzer's parts reach the printer packed into its master.
    if (failed.contains(buzzerKey_))
        for (const QString& child : std::as_const(buzzerChildList_)) failed.insert(child);
    for (const Json& item : items) {
        const QString key = valueText(item.value("key", Json()));
        const auto before = replaced.constFind(key);
        // A later submit that recorded another value keeps it.
        if (!failed.contains(key) || before == replaced.cend() || !oldValues_.contains(key) ||
            oldValues_.value(key) != item.value("value", Json()))
            continue;
        if (*before)
            oldValues_.insert(key, **before);
        else
            oldValues_.remove(key);
    }
}

QList<InfoGroupItem> DynamicFormScreenState::failureGroups(const QList<PrinterWriteResult>& results) const {
    QList<InfoGroupItem> groups;
    for (const PrinterWriteResult& r : results) {
        if (r.failures.isEmpty()) continue;
        const Item* printer = nullptr;
        int matches = 0;
        for (const Item& row : HttpApi::printerAllList()) {
            if (row.deviceRecord.id != r.id) continue;
            printer = &row;
            ++matches;
        }
        if (matches != 1) throw std::runtime_error("no single printer row for a result");
        InfoGroupItem group{printer->deviceRecord.name, {}};
        for (const Result& failed : r.failures) {
            int found = 0;
            QString label;
            for (const FormFieldModel& f : std::as_const(fields_)) {
                if (f.key != failed.itemKey) continue;
                label = f.label;
                ++found;
            }
            if (found != 1) throw std::runtime_error("no single field for a failed item");
            group.items.append(InfoItem{label, failed.message});
        }
        groups.append(group);
    }
    return groups;
}

void DynamicFormScreenState::reset() {
    formData_->clear();
    oldValues_.clear();
    submitted_.reset();
    missing_.clear();
    emit changed();
}

void DynamicFormScreenState::mergeValues(const FormData& values) {
    for (auto it = values.cbegin(); it != values.cend(); ++it) formData_->insert(it.key(), it.value());
    for (auto it = values.cbegin(); it != values.cend(); ++it) emit valueChanged(it.key());
}

} // namespace molv
