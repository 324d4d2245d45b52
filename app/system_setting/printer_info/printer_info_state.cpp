/*
 * Turns the current model's configuration into an information form and a decoded status text, and
 * runs the two printer reads behind them. Both reads first re-open the selected printers and give
 * up when none is left; the outcome is handled in a lambda passed to a Jobs member. build() has to
 * run before showsInfo(), showsStatus() and getDynamicForm(), since these look only at config_.
 * The form shares formData_ with the state, which lets onCount() empty the values when a selection
 * starts from none.
 */
#include "app/system_setting/printer_info/printer_info_state.h"

#include "app/request/promise.h"
#include "app/request/reconnect.h"
#include "app/tool/codec/custom_instruction.h"
#include "app/tool/codec/printer_status.h"
#include "app/tool/console.h"
#include "app/tool/device/system_config.h"
#include "app/tool/log_utils.h"
#include "app/tool/redact.h"
#include "platform/core/translator.h"
#include "platform/engine/detach.h"
#include "platform/engine/nothing_to_do.h"

namespace molv {
namespace {

using Json = nlohmann::ordered_json;

// A section's flag: anything but a JSON true, also a missing section, is off.
bool enabled(const Json& config, const char* section) {
    const auto it = config.find(section);
    if (it == config.end() || !it->is_object()) return false;
    const auto flag = it->find("IsEnable");
    // is_boolean() comes before get<bool>(), which throws on another type: 1 or "true" counts as
    // off.
    return flag != it->end() && flag->is_boolean() && flag->get<bool>();
}

QCoro::Task<bool> reopenSelected() {
    const QList<qint64> left = co_await reconnect::reopenSelected();
    co_return !left.isEmpty();
}

struct StatusReply {
    bool asked = false; // a printer was left to ask
    qint64 id = 0; // the printer asked
    Json reply;
};

QCoro::Task<StatusReply> askStatus(QString command) {
    StatusReply status;
    // An exception thrown by the re-open leaves asked false, and the caller ends without a notice;
    // one thrown later leaves a null reply, which the caller reports as a failure.
    try {
        const QList<qint64> left = co_await reconnect::reopenSelected();
        if (left.isEmpty()) co_return status;
        status.asked = true;
        // The status is stored under the printer that was asked, whatever the batch is when it answers.
        status.id = left.first();
        QCoro::Task<Json> read = promise::getResponseData(HttpApi::printerIdMap().value(status.id), command, true, 1);
        status.reply = co_await std::move(read);
    } catch (const std::exception& e) {
        LogUtils::d(QStringLiteral("读取状态 error: ") + QString::fromUtf8(e.what()));
        status.reply = Json();
    }
    co_return status;
}

} // namespace

// formData_ is made before the subscription, because onCount() uses it without a null check.
PrinterInfoState::PrinterInfoState(QObject* parent) : QObject(parent), formData_(std::make_shared<FormData>()) {
    // The subscription goes with the state: no notice reaches it afterwards.
    subscription_ = device_state::onCount(this, [this](int n) { onCount(n); });
}

PrinterInfoState::~PrinterInfoState() {
    QObject::disconnect(subscription_);
}

void PrinterInfoState::build() {
    config_ = system_config::getPrinterInfoConfig();
    // Anything but an object becomes an empty object: both sections are then off and the form is
    // parsed from an empty list.
    if (!config_.is_object()) config_ = Json::object();
    console::print(QStringLiteral("printerInfoConfig->") + QString::fromStdString(config_.dump()));
}

bool PrinterInfoState::showsInfo() const {
    return enabled(config_, "PrinterInfoList");
}

bool PrinterInfoState::showsStatus() const {
    return enabled(config_, "PrinterStatusParam");
}

DynamicFormScreenState* PrinterInfoState::getDynamicForm() {
    Json list = Json::array();
    if (const auto info = config_.find("PrinterInfoList"); info != config_.end() && info->is_object())
        if (const auto params = info->find("ParamList"); params != info->end() && params->is_array()) list = *params;
    QList<FormFieldModel> fields =
        dynamic_form::parseForm(QString::fromStdString(list.dump()), Translator::instance().locale());
    // Made once, as a child of this state; later calls only exchange its fields, so a pointer
    // taken from form() stays valid over rebuilds.
    if (!form_)
        form_ = new DynamicFormScreenState(std::move(fields), formData_, {}, this);
    else
        form_->setFields(std::move(fields));
    return form_;
}

QCoro::Task<void> PrinterInfoState::readInfo() {
    reports_.busy(molv::tr(QStringLiteral("reading")));
    return infoReads_.run(reopenSelected(), [this](bool ready) {
        // form_ is null until getDynamicForm() has run once. Without a form or a printer nobody
        // else would close the overlay, so it is closed here.
        if (!ready || !form_) {
            reports_.idle();
            return;
        }
        // The form closes the overlay and reports the outcome itself.
        detach(form_->readData());
    });
}

void PrinterInfoState::pressReadStatus() {
    if (isBusy()) return;
    detach(readStatus());
}

QCoro::Task<void> PrinterInfoState::readStatus() {
    // Repeated here for callers that do not come through pressReadStatus().
    if (isBusy()) return nothingToDo();
    reports_.busy(molv::tr(QStringLiteral("reading")));
    const QString command = custom_instruction::getVal(QStringLiteral("printer_status"));
    if (HttpApi::batchIdsList().isEmpty()) {
        reports_.idle();
        return nothingToDo();
    }
    return statusReads_.run(askStatus(command), [this](const StatusReply& status) {
        // Closed before the outcome is looked at, since every way out below needs it closed.
        reports_.idle();
        if (!status.asked) return;
        const Json& reply = status.reply;
        LogUtils::d(QStringLiteral("读取状态-----------------------------") + redact::plainText(reply));
        // The null reply left by an exception fails is_object(), so isCodeZero() is not asked
        // about it.
        if (!reply.is_object() || !promise::isCodeZero(reply)) {
            reports_.notice(molv::tr(QStringLiteral("restartFailed")), Reports::Kind::failure);
            return;
        }
        const auto data = reply.find("data");
        const QString text =
            data != reply.end() && data->is_string() ? QString::fromStdString(data->get<std::string>()) : QString();
        // Missing data gives an empty text and thus a single empty part, which fits neither length
        // below; the status then stays as it was.
        const QStringList parts = text.split(u' ');
        // Shown in the language of the moment; stored as the key, which the device list translates.
        const auto decode = [&parts](const printer_info::Translate& translate) {
            if (parts.size() == 20) return printer_info::setPrinterErrorStatus20(parts, translate);
            if (parts.size() == 5) return printer_info::setPrinterErrorStatus5(parts, translate);
            return QString();
        };
        const QString decoded = decode(printer_info::defaultTranslate());
        // An unreadable byte decodes to nothing: the status shown and stored stays.
        if (decoded.isEmpty()) return;
        statusText_ = decoded;
        device_state::setStatusText(status.id, printer_info::shortStatus(decode(printer_info::keyTranslate())));
        emit statusChanged();
    });
}

void PrinterInfoState::onCount(int n) {
    console::print(QStringLiteral("打印机信息 监听打印机数量 oldCount") + QString::number(lastCount_) +
                   QStringLiteral(" event") + QString::number(n));
    // Only the step up from zero clears: 0 to 2 does, 1 to 3 and 2 to 0 do not, but after 2 to 0
    // the next selection clears again.
    if (lastCount_ == 0 && n > 0) {
        console::print(QStringLiteral("打印机信息 连接数由零变成大于1，formData清空"));
        statusText_.clear();
        emit statusChanged();
        formData_->clear();
        if (form_) {
            console::print(QStringLiteral("打印机信息 连接数由零变成大于1，重置表单"));
            form_->reset();
        }
        // Sent last, so that a view drawing itself on this signal finds the text and the values
        // already emptied.
        emit changed();
    }
    // Set after the test, which needs the previous count. A slot called directly by changed()
    // therefore still reads 0 from lastCount().
    lastCount_ = n;
}

} // namespace molv
