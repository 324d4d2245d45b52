// The settings form's writing: collecting what the operator changed, writing it to every selected
// printer (lengths converted at each printer's resolution, the follow-up commands after), and the
// result dialog's groups of what failed.
#include "app/widgets/dynamic_form/dynamic_form_screen_state.h"

#include "app/request/async_task.h"
#include "app/request/dynamic_form.h"
#include "app/request/http_api.h"
#include "app/request/read_dpi_by_config.h"
#include "app/request/reconnect.h"
#include "app/request/unchecked_write.h"
#include "app/tool/codec/custom_instruction.h"
#include "app/tool/log.h"
#include "app/tool/log_utils.h"
#include "app/tool/redact.h"
#include "app/widgets/dynamic_form/buzzer_value.h"
#include "app/widgets/dynamic_form/form_record.h"
#include "platform/core/translator.h"
#include "platform/engine/detach.h"
#include "platform/engine/nothing_to_do.h"
#include "platform/engine/settings.h"
#include "platform/engine/steady_timer.h"

#include <QCoreApplication>
#include <QSet>
#include <stdexcept>
#include <utility>

namespace molv {
namespace {

using Json = nlohmann::ordered_json;
using dynamic_form::valueText;
using dynamic_form::wholeNumber;
using form_record::failure;
using form_record::isEmptyValue;
using form_record::isLengthItem;
using form_record::jsonInt;
using form_record::jsonText;

const QString kSendHead = QStringLiteral("*** makeSinglePrinterTask ***  ************************** send ");
const QString kStars = QStringLiteral(" ****************************");

const QString kWriteLogHead = QStringLiteral("*** makeSinglePrinterTask ***  ");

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

// Writes to every printer of the batch; the printers are opened again a little later, whether or
// not the form is still there, because the follow-up commands may have restarted them.
QCoro::Task<QList<DynamicFormScreenState::PrinterWriteResult>>
writeBatch(QList<DynamicFormScreenState::PrinterWrite> writes, int reopenDelayMs) {
    using Write = DynamicFormScreenState::PrinterWrite;
    using Written = DynamicFormScreenState::PrinterWriteResult;
    QCoro::Task<QList<Written>> batch = asyncTask::asyncTaskCompleter<Write, Written>(
        std::move(writes), &DynamicFormScreenState::makeSinglePrinterTask);
    QList<Written> results = co_await std::move(batch);
    // The timer hangs on the application object and the lambda captures nothing, so neither
    // depends on the form. It is not awaited: the results go back without waiting for the delay.
    afterAtLeast(reopenDelayMs, qApp, [] {
        LogUtils::d(QStringLiteral("0.5秒后执行重连"));
        detach(reconnect::reconnect1());
    });
    co_return results;
}

} // namespace

// Checks the required fields, then gathers what differs from the recorded old values. The new
// values are recorded at once, before a printer has answered; what they replaced stays in
// replaced_ for writeData, which puts the failed ones back. No value is returned when there is
// nothing to send.
std::optional<QList<Json>> DynamicFormScreenState::submit() {
    const bool severalPrinters = HttpApi::batchIdsList().size() > 1;
    // The pointers lead into fields_, which must not change while they are in use. With several
    // printers selected, a field takes part only if it has isAllowAll.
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
        // The comparison is with the recorded value, so a field changed and then changed back is
        // not sent.
        const Json current = formData_->value(f->key, Json());
        // An address the editor shows empty is not sent.
        if (current == oldValue(f->key) || shownValue(*f) != current) continue;
        // makeSinglePrinterTask skips buzzer children and packs them into the master's value, so a
        // changed child needs the master in the list even when the master itself is unchanged. One
        // master item serves all changed children.
        if (isBuzzerChild(f->key) && !masterItem) {
            const FormFieldModel* master = field(buzzerKey_);
            masterItem = Json{{"value", formData_->value(buzzerKey_, Json())},
                              {"key", buzzerKey_.toStdString()},
                              {"source", master ? master->source : Json()}};
        }
        // An empty optional says that no old value was recorded; putBackFailed then removes the
        // entry instead of storing a null.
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
    // writeData hands this copy to the printers, so edits made after the submit do not mix into
    // the buzzer value.
    submitted_ = *formData_;
    return items;
}

// Prepares a single field for writing. Unlike submit it does not compare with the old value, so an
// unchanged value is sent again.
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

// Records one field's value, shows the busy report, waits out the pause and then starts the write.
// The returned task does not cover the write, which is detached and reports its own end through
// reports_.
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
    // The items are copied into the lambda because the local optional is gone by the time the
    // pause ends.
    return pauses_.run(pauseAtLeast(pauseMs), [this, items = *items] {
        reports_.idle();
        detach(writeData(items));
    });
}

// Handles one printer of the batch: reads its resolution, converts the lengths, unlocks if needed,
// writes the items one after another and sends the follow-up commands. A field that fails is noted
// and the next one is tried; an exception outside the handling of single fields ends this printer
// with stopped set. The parameters are taken by value, so they live across the suspensions
// whatever happens to the caller's data.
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
        // The resolution comes from this printer and not from the connected one, since a batch can
        // mix resolutions.
        const QString dpiText = co_await std::move(dpiRead);
        LogUtils::d(QStringLiteral("*** makeSinglePrinterTask ***  download item,current printer dpi is->") + dpiText);
        const auto dpi = wholeNumber(dpiText);
        // Text that is no whole number, zero and negative numbers all count as unknown. A
        // resolution of zero would turn any length into 0 dots.
        const bool dpiUsable = dpi && *dpi > 0;

        // Holds positions in items, which stay valid because no item is added or removed below.
        QSet<int> refused; // items that cannot be written to this printer
        for (int i = 0; i < items.size(); ++i) {
            Json& item = items[i];
            const Json source = item.value("source", Json());
            if (!isLengthItem(source)) continue;
            const QString key = valueText(item.value("key", Json()));
            // With no usable resolution and a form that did not show millimetres, neither branch
            // applies and the value goes out as entered.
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
                // At 203 dpi, 50 mm give 50 / 25.4 * 203 = 399.6, so 400 dots; at 300 dpi they
                // give 591. The result is stored as text.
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

        // One item with FunctionType 1 is enough, and the unlock goes out once, ahead of the
        // writes. Refused items and buzzer children count here too.
        bool unlock = false;
        for (const Json& item : items) unlock = unlock || jsonInt(item.value("source", Json()), "FunctionType") == 1;
        if (unlock) {
            const QString hex = custom_instruction::doCommand(QStringLiteral("unlock_para"));
            LogUtils::d(QStringLiteral("*** makeSinglePrinterTask ***  unlock_para->") + hex);
            QCoro::Task<void> send = unchecked_write::send(handle, hex, kWriteLogHead);
            co_await std::move(send);
        }

        // Counts the writes that returned an outcome, good or bad. The last argument of
        // makeFormItemTask is true while this is 0: if the first write throws, the second item
        // still gets true, and once that one has an outcome the third gets false.
        int written = 0;
        QStringList followUps;
        for (int i = 0; i < items.size(); ++i) {
            Json& item = items[i];
            const Json source = item.value("source", Json());
            const QString key = valueText(item.value("key", Json()));
            const QString name = jsonText(source, "ParamName");
            LogUtils::d(QStringLiteral("*** makeSinglePrinterTask *** 下发名称1************************** send ") +
                        name + QStringLiteral(" start ****************************"));
            // Children and refused items leave the loop before their FollowUp is read, so they add
            // no commands.
            if (dynamic_form::checkISBuzzerChild(key, params.buzzerChildList)) {
                LogUtils::d(QStringLiteral("buzzerChildList 跳过") + name);
                continue;
            }
            if (refused.contains(i)) continue;
            if (dynamic_form::isBuzzerKeyId(source)) {
                // The conversion loop is finished by now, so the items given to saveBuzzer already
                // have this printer's dots. An exception here costs this field and not the whole
                // printer.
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
            // FollowUp can hold several names parted by semicolons: "a;;b" gives a and b. They are
            // gathered before the write, so its outcome does not decide whether they are sent.
            for (const QString& part : followUp.split(u';', Qt::SkipEmptyParts)) followUps.append(part);
            LogUtils::d(QStringLiteral("*** makeSinglePrinterTask ***  下载参数:") + name);

            // Stays empty if the write throws, which is reported as an invalid value. A write that
            // ran without success brings its own failure record instead.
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
            // The commands of all items go out in one run after the last write. An exception here
            // leaves the remaining ones unsent and marks the printer as stopped.
            for (const QString& command : followUpOrder(followUps)) {
                QCoro::Task<void> send =
                    unchecked_write::send(handle, custom_instruction::doCommand(command), kWriteLogHead);
                co_await std::move(send);
            }
            LogUtils::d(QStringLiteral("*** makeSinglePrinterTask ***  ************************** 结束指令 end "
                                       "****************************\n"));
        }
    } catch (const std::exception& e) {
        // The batch waits for every printer: this one ends, reported as failed.
        LogUtils::d(QStringLiteral("*** makeSinglePrinterTask ***  ") + QString::fromUtf8(e.what()));
        // failureGroups passes over printers without failures, so a stopped printer needs at least
        // one entry to be reported. If none was collected, the first item stands for the rest.
        if (result.failures.isEmpty() && !items.isEmpty())
            result.failures.append(failure(valueText(items.first().value("key", Json())), statusText(Status::fail)));
        // Makes putBackFailed treat all items as failed, since the failures need not name those
        // that were not reached.
        result.stopped = true;
    }
    co_return result;
}

// Starts one write for each selected printer and returns the task of the batch. This is a plain
// function and not a coroutine, so everything up to the return, the changed signal included, runs
// before the caller can await anything.
QCoro::Task<void> DynamicFormScreenState::writeData(QList<Json> items) {
    if (items.isEmpty() || HttpApi::batchIdsList().isEmpty()) return nothingToDo();
    const FormData snapshot = submitted_.value_or(*formData_);
    // applyResolution converts the bounds by this same connected resolution; the flag made from it
    // tells the printer tasks that the operator entered millimetres.
    const auto dpi = wholeNumber(HttpApi::connectedPrinterDpi());
    QList<PrinterWrite> writes;
    for (const qint64 id : HttpApi::batchIdsList())
        writes.append(PrinterWrite{id, items, buzzerChildList_, snapshot, dpi && *dpi > 0});
    const int reopenDelayMs = Settings::instance().timeoutMs(QStringLiteral("form.reopen_delay"), 500);
    // The exchange gives this batch its own record of replaced values, so a submit made meanwhile
    // cannot mix with it. The captured items keep the values as entered, before a printer's
    // conversion, and oldValues_ holds them in that form too.
    QCoro::Task<void> batch =
        writes_.run(writeBatch(std::move(writes), reopenDelayMs),
                    [this, replaced = std::exchange(replaced_, {}), items](const QList<PrinterWriteResult>& results) {
                        // Has to come before the changed signal, so that its receivers find the
                        // restored old values.
                        putBackFailed(replaced, items, results);
                        emit changed();
                        reports_.idle();
                        // failureGroups throws when a printer or field cannot be matched; the
                        // operator then gets the general failure notice instead of the groups.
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

// Restores the old values of failed fields, so that submit sees them as changed again. One failing
// printer is enough: with 5 recorded, 8 entered and one of three printers failing, 5 returns to
// oldValues_ and the next submit finds 8 to send.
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
        // A master that submit added for a changed child has no entry here, because its own
        // recorded value was not touched.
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

// Builds one group for each printer with failures, holding its name and a label and message per
// failure. An empty list is what writeData reports as success, so a failure that cannot be matched
// throws instead of being left out.
QList<InfoGroupItem> DynamicFormScreenState::failureGroups(const QList<PrinterWriteResult>& results) const {
    QList<InfoGroupItem> groups;
    for (const PrinterWriteResult& r : results) {
        if (r.failures.isEmpty()) continue;
        const Item* printer = nullptr;
        // The walk goes on after a match to notice a second row with the same id; no match and two
        // matches both end in the throw.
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

} // namespace molv
