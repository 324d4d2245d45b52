// The settings form's reading: every field, or one, from the first selected printer, each value
// applied as it arrives; the Wi-Fi name for its field.
#include "app/widgets/dynamic_form/dynamic_form_screen_state.h"

#include "app/request/dynamic_form.h"
#include "app/request/http_api.h"
#include "app/request/printer_name.h"
#include "app/request/promise.h"
#include "app/request/reconnect.h"
#include "app/tool/log.h"
#include "app/tool/log_utils.h"
#include "app/tool/redact.h"
#include "app/widgets/dynamic_form/buzzer_value.h"
#include "app/widgets/dynamic_form/form_record.h"
#include "app/widgets/dynamic_form/wifi_name.h"
#include "platform/core/translator.h"
#include "platform/engine/nothing_to_do.h"

#include <functional>
#include <stdexcept>
#include <utility>

namespace molv {
namespace {

using Json = nlohmann::ordered_json;
using dynamic_form::valueText;
using dynamic_form::wholeNumber;
using form_record::failure;
using form_record::jsonInt;
using form_record::requiredInt;
using form_record::requiredNumber;
using form_record::requiredText;
using form_record::text;

} // namespace

// Turns one item, an object with "key", "source" and for a write "value", into a single request to
// the printer. The parameters are taken by value because the coroutine still needs them after it
// suspends.
QCoro::Task<Result> DynamicFormScreenState::makeFormItemTask(QString handle, Json item, Type type, bool clearBuffer) {
    const QString value = valueText(item.value("value", Json()));
    const Json source = item.value("source", Json());
    LogUtils::d(QStringLiteral("***makeFormItemTask*** Start send item source->") + text(source.dump()));
    // Thrown inside a coroutine, this reaches the caller when it awaits the task; in readForm that
    // ends the whole read.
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

// A copy of what the read needs from a field, so the read does not depend on the form's list while
// it waits. applyRead uses index and key to check that the list still matches.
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
// Three endings are told apart here: failed means the read broke off, rows means that it went
// through but some fields gave no answer, and reached without either means success. With none of
// them set there was no printer to ask.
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
    // Declared outside the try block, so the printer and the rows found before an exception still
    // reach the handler.
    ReadOutcome outcome;
    outcome.single = request.single;
    try {
        QCoro::Task<QList<connectResult>> reopen = reconnect::reconnect1();
        co_await std::move(reopen);
        // Checked after the reconnect, whose waiting may change the selection. With no printer
        // selected the outcome keeps reached false, and startRead's handler then shows no notice.
        if (HttpApi::batchIdsList().isEmpty()) {
            LogUtils::d(QStringLiteral("重连1batchIdsList是空的"));
            co_return outcome;
        }
        const qint64 id = HttpApi::batchIdsList().first();
        outcome.printer = id;
        if (!HttpApi::printerIdMap().contains(id)) throw std::runtime_error("the printer to read has no handle");
        const QString handle = HttpApi::printerIdMap().value(id);

        LogUtils::d(QStringLiteral("---- clear catch start ----"));
        // The result is thrown away: it takes what is still waiting on the handle, so that it is
        // not mistaken for the first field's answer.
        QCoro::Task<Json> drain = promise::getReadData(handle, 1);
        co_await std::move(drain);
        LogUtils::d(QStringLiteral("---- clear catch end ----"));
        const QString dpi = HttpApi::connectedPrinterDpi();
        outcome.reached = true;

        // Each answer is awaited before the next question is sent, so the answers cannot be mixed
        // up between fields.
        for (const FieldToRead& f : std::as_const(request.fields)) {
            LogUtils::d(QStringLiteral("************************** read  ") + f.label +
                        QStringLiteral(" start **************************"));
            Json item = {{"key", f.key.toStdString()}, {"source", f.source}};
            // The index is the place in the form's list, not in this request: a single read of the
            // field at index 3 does not ask to clear the buffer.
            QCoro::Task<Result> ask = DynamicFormScreenState::makeFormItemTask(handle, item, Type::read, f.index == 0);
            const Result result = co_await std::move(ask);

            QString value = result.data;
            // Lengths come in dots and the form shows millimetres. An empty answer or an unknown
            // resolution leaves the value as it came.
            if (!dpi.isEmpty() && jsonInt(f.source, "RangeType") == 2 && !value.isEmpty()) {
                const auto d = wholeNumber(dpi);
                // A resolution that is not a number ends the whole read, while zero or less is
                // just logged and the value stays in dots.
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
            // One answer carries the master's value and those of its children. Part 0 is the
            // master's, and the child at place j of ParamBindList gets part j + 1: with keys a and
            // b bound, a gets part 1 and b part 2.
            if (dynamic_form::isBuzzerKeyId(f.source) && result.succeeded) {
                const QString master = dynamic_form::getBuzzerData(value, 0);
                read.value = master.toStdString();
                read.oldValues.append({f.key, read.value});
                const Json binds = f.source.value("ParamBindList", Json::array());
                // The children go into the old values alone. They reach the form data when
                // applyRead follows the master's bindings, which copies the old value of each
                // child that is shown.
                for (size_t j = 0; binds.is_array() && j < binds.size(); ++j) {
                    read.oldValues.append({valueText(binds[j]),
                                           dynamic_form::getBuzzerData(value, static_cast<int>(j) + 1).toStdString()});
                }
            } else {
                // A failed read comes here too, also for the buzzer, so the data that came with it
                // is applied and the field is listed as failed further down.
                read.value = value.toStdString();
                read.oldValues.append({f.key, read.value});
            }

            const auto dpiNumber = wholeNumber(dpi);
            // An absent GetDPIType counts as 1, so the bounds are converted unless the record says
            // 0. This does not depend on the value read, so an empty answer still brings new
            // bounds.
            if (!dpi.isEmpty() && jsonInt(f.source, "GetDPIType").value_or(1) != 0 &&
                jsonInt(f.source, "RangeType") == 2 && dpiNumber && *dpiNumber >= 1) {
                // The bounds are taken from the record, which stays in dots, and not from the
                // field's minValue and maxValue, which applyRead overwrites with millimetres.
                // Starting from those would convert them again at each read.
                const long long min = dynamic_form::dotsToMillimetres(requiredNumber(f.source, "Min"), *dpiNumber);
                const long long max = dynamic_form::dotsToMillimetres(requiredNumber(f.source, "Max"), *dpiNumber);
                read.millimetreBounds = std::pair<int, int>(static_cast<int>(min), static_cast<int>(max));
            }

            // Applied at once, so the fields already read stay filled if a later one breaks the
            // read off. An exception from here ends the loop as well.
            onRead(read);
            // A field without an answer does not stop the others; its label and message are
            // collected for the result list.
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
        // The exception ends here and becomes a flag, so the handler in startRead still runs and
        // can end the busy phase.
        outcome.failed = true;
    }
    co_return outcome;
}

// Owns the task while waiting for it. If the task throws, the line is not logged.
QCoro::Task<void> thenLog(QCoro::Task<void> task, QString line) {
    co_await std::move(task);
    LogUtils::d(line);
}

} // namespace

QCoro::Task<void> DynamicFormScreenState::readData(bool single, QString key) {
    return startRead(reads_, single, std::move(key));
}

// Not a coroutine itself: the request is put together before it returns, from the fields as they
// are at the call. The page's read and a row's read share it and differ in the Jobs they pass. The
// key matters for a single read alone.
QCoro::Task<void> DynamicFormScreenState::startRead(Jobs& jobs, bool single, QString key) {
    FormRead request;
    request.single = single;
    for (int i = 0; i < fields_.size(); ++i) {
        const FormFieldModel& f = fields_[i];
        if (single && f.key.toUpper() != key.toUpper()) continue;
        // A buzzer's child has no question of its own, since its value comes with the master's
        // answer. A single read of a child therefore ends up with an empty request.
        if (isBuzzerChild(f.key)) continue;
        request.fields.append(FieldToRead{i, f.key, f.label, f.source});
        // The first match only.
        if (single) break;
    }
    return jobs.run(readForm(std::move(request), jobs.relay([this](const FieldRead& read) { applyRead(read); })),
                    [this](ReadOutcome outcome) {
                        // Comes before the branches, so the busy phase ends whatever the outcome.
                        reports_.idle();
                        // A failure names the printer: the rows name only the fields.
                        const QString reason = molv::tr(QStringLiteral("readFail"));
                        const QString failed = outcome.printer ? namedNotice(*outcome.printer, reason) : reason;
                        // A read that broke off gets the notice without the list, even if some
                        // rows were collected before.
                        if (outcome.failed) {
                            reports_.notice(failed, Reports::Kind::failure);
                        } else if (!outcome.rows.isEmpty()) {
                            reports_.notice(failed, Reports::Kind::failure);
                            // Sent after the notice, which names the printer; the rows carry just
                            // labels and messages.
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
    // The value, old values and bounds must all be in place before handleChangeOf at the end. It
    // restores the bound fields from oldValues_, and a buzzer child without an entry there would
    // get null.
    formData_->insert(read.key, read.value);
    for (const auto& [key, old] : read.oldValues) oldValues_.insert(key, old);
    if (read.millimetreBounds) {
        FormFieldModel& f = fields_[read.index];
        const auto [min, max] = *read.millimetreBounds;
        f.minValue = min;
        f.maxValue = max;
        // Bounds of 10 and 104 give "(10-104mm)". Two zeros mean no limits, as in handleChangeOf,
        // so the unit stands alone.
        f.description = min == 0 && max == 0 ? QStringLiteral("mm") : QStringLiteral("(%1-%2mm)").arg(min).arg(max);
    }
    emit valueChanged(read.key);
    // Runs for every value read, so the page's callback hears of it too. A record without a
    // ParamBindList array throws here and ends the read; an empty array is fine.
    handleChangeOf(read.index);
}

QCoro::Task<void> DynamicFormScreenState::readItem(QString key) {
    LogUtils::d(QStringLiteral("连接数量HttpApi.connectIdsList.length") +
                QString::number(HttpApi::connectIdsList().size()));
    // A second press while a row's read runs is dropped, not queued. The page's own read uses
    // another Jobs and does not count here.
    if (itemReads_.isRunning()) return nothingToDo();
    LogUtils::d(QStringLiteral("per item read Start"));
    QCoro::Task<void> read = startRead(itemReads_, true, std::move(key));
    return thenLog(std::move(read), QStringLiteral("per item read end"));
}

QCoro::Task<void> DynamicFormScreenState::scanWifi(QString key) {
    return wifi_.run(wifi::currentWifiName(), [this, key](const std::optional<QString>& name) {
        // Without a name the field is set to null, which replaces what it held before. The old
        // value is not touched, because this one did not come from the printer.
        formData_->insert(key, name ? Json(name->toStdString()) : Json());
        // The network name goes into the log in its redacted form.
        LogUtils::d(QStringLiteral("read wifiName is:") + (name ? redact::hidden(*name) : QString()));
        emit valueChanged(key);
    });
}

} // namespace molv
