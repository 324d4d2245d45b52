/*
 * Keeps one form per connection kind in step with the port configuration, the locale and the
 * number of selected printers, and starts the writes and reads of those forms. build takes the
 * configuration and emits rebuilt; onCount refills the button lists and, when a selection starts
 * from none, empties the sections and builds again. setting and read raise the busy report, wait
 * for the printers in reopenThen and then hand over to the form. A row's index in moduleTable is
 * also its section's index in modules_, and the code relies on that shared order.
 */
#include "app/system_setting/port_set/port_set_state.h"

#include "app/request/reconnect.h"
#include "app/tool/device/system_config.h"
#include "app/tool/log_utils.h"
#include "platform/core/translator.h"
#include "platform/engine/detach.h"
#include "platform/engine/nothing_to_do.h"

#include <QPointer>
#include <QTimer>

namespace molv {
namespace {

using Json = nlohmann::ordered_json;

// A member counts only as an object whose "IsEnable" is exactly true; a missing one is off.
const Json* enabledMember(const Json& parent, const char* name) {
    if (!parent.is_object()) return nullptr;
    const auto it = parent.find(name);
    if (it == parent.end() || !it->is_object()) return nullptr;
    const auto on = it->find("IsEnable");
    // The result points into parent, so a pointer into portConfig_ is good only until that is
    // assigned again. The type is tested before get<bool>, which throws on other types; an
    // "IsEnable" of 1 counts as off.
    return on != it->end() && on->is_boolean() && on->get<bool>() ? &*it : nullptr;
}

// Re-opens the selected printers; true when one is left to write to or read from.
QCoro::Task<bool> reopenPrinters() {
    const QList<qint64> left = co_await reconnect::reopenSelected();
    co_return !left.isEmpty();
}

} // namespace

const std::array<PortSetState::ModuleInfo, PortSetState::moduleCount>& PortSetState::moduleTable() {
    static const std::array<ModuleInfo, moduleCount> table{{{"USBSettingList", "usb", "usbSetting"},
                                                            {"COMSettingList", "com", "portSetting"},
                                                            {"BTSettingList", "ble", "bleSetting"},
                                                            {"NetSettingList", "net", "netSetting"},
                                                            {"NetSettingList1", "net1", "netSetting1"},
                                                            {"WiFiSettingList", "wifi", "wifiSetting"}}};
    return table;
}

const QString& PortSetState::encryptionTypeName() {
    static const QString name = QStringLiteral("加密类型");
    return name;
}

PortSetState::PortSetState(QObject* parent) : QObject(parent) {
    LogUtils::d(QStringLiteral("port_set  -> initState"));
    certificateController_ = new CertificateDownloadController(this);
    lastCount_ = static_cast<int>(HttpApi::batchIdsList().size());
    // The subscription ends with this state (its destructor cancels it first).
    subscription_ = device_state::onCount(this, [this](int n) { onCount(n); });
    build();
}

PortSetState::~PortSetState() {
    // The members are destroyed before the QObject base is, so a count arriving in between would
    // reach modules_ after its end.
    QObject::disconnect(subscription_);
}

int PortSetState::indexOf(const QString& key) const {
    for (int i = 0; i < moduleCount; ++i)
        if (key == QLatin1String(moduleTable()[i].key)) return i;
    return -1;
}

ModulesConfig& PortSetState::module(const QString& key) {
    const int i = indexOf(key);
    if (i < 0) throw std::out_of_range("no port module " + key.toStdString());
    return modules_[i];
}

void PortSetState::build() {
    portConfig_ = system_config::getPortConfig();
    locale_ = Translator::instance().locale();
    shown_.clear();
    showsCertificate_ = false;
    for (int i = 0; i < moduleCount; ++i) {
        const Json* member = enabledMember(portConfig_, moduleTable()[i].member);
        if (!member) continue;
        const auto list = member->find("ParamList");
        buildModule(i, list != member->end() ? *list : Json::array());
        shown_.append(QLatin1String(moduleTable()[i].key));
        if (QLatin1String(moduleTable()[i].key) == QLatin1String("wifi") &&
            enabledMember(*member, "DownloadCertificate")) {
            showsCertificate_ = true;
            // A later build can hide the panel without deleting this state, so a non-null pointer
            // does not mean that the panel shows; showsCertificate_ tells that.
            if (!certificateState_) certificateState_ = new CertificateDownloadState(certificateController_, this);
        }
    }
    emit rebuilt();
}

void PortSetState::buildModule(int index, const Json& itemList) {
    ModulesConfig& m = modules_[index];
    const QString listText = QString::fromStdString(itemList.is_array() ? itemList.dump() : std::string("[]"));
    // Identifies what the fields are made from. When it equals parsedFrom the form is left
    // untouched; when the locale or the list differs, the same form object gets new fields, so
    // pointers to it stay valid.
    const QString source = locale_ + QLatin1Char('\n') + listText;
    if (!m.form) {
        m.form = new DynamicFormScreenState(
            dynamic_form::parseForm(listText, locale_), m.formData,
            // The form is this state's child: it calls back only while the state lives.
            [this](const FormFieldModel& f, const Json& v) { watchEncryptionType(f, v); }, this);
    } else if (m.parsedFrom != source) {
        // New labels (another locale) or another model's fields; the values the section holds stay.
        m.form->setFields(dynamic_form::parseForm(listText, locale_));
    }
    m.parsedFrom = source;
    getButtonList(QLatin1String(moduleTable()[index].key));
    // Stays true when a later configuration hides the section, so onCount still clears its values
    // for the next selection.
    m.enabled = true;
}

const QStringList& PortSetState::getButtonList(const QString& key) {
    ModulesConfig& m = module(key);
    m.buttons.clear();
    m.buttons.append(QStringLiteral("setting"));
    if (HttpApi::batchIdsList().size() == 1) m.buttons.append(QStringLiteral("read"));
    return m.buttons;
}

// From 0 to 2 selected printers, every section built so far is emptied and build runs. From 2 to
// 3, or down to 0, only the buttons are refilled, so the values stay until a selection starts from
// none again.
void PortSetState::onCount(int n) {
    const int old = lastCount_;
    bool rebuild = false;
    for (int i = 0; i < moduleCount; ++i) {
        const QString key = QLatin1String(moduleTable()[i].key);
        getButtonList(key);
        ModulesConfig& m = modules_[i];
        if (!m.enabled) continue;
        emit buttonsChanged(key);
        if (old == 0 && n > 0) {
            certificateController_->setText(QString());
            m.formData->clear();
            if (m.form) m.form->reset();
            // Fields are made again from the (possibly new) model configuration.
            m.parsedFrom.clear();
            // The next build sees a difference even for an unchanged configuration: source holds
            // at least its newline, so it never equals the emptied parsedFrom.
            rebuild = true;
        }
    }
    lastCount_ = n;
    if (rebuild) build();
}

// The caller has already raised the busy report, so each way out must end it: without a form or a
// printer it is ended here, otherwise by the form's step. The form is looked up after the wait
// because it may have gone meanwhile.
QCoro::Task<void> PortSetState::reopenThen(QString key, std::function<void(DynamicFormScreenState& form)> step) {
    return reopens_.run(reopenPrinters(), [this, key, step = std::move(step)](bool printersLeft) {
        DynamicFormScreenState* form = module(key).form;
        if (!form || !printersLeft) {
            reports_.idle();
            return;
        }
        // The form ends the busy phase when its step ends.
        step(*form);
    });
}

QCoro::Task<void> PortSetState::setting(QString key) {
    DynamicFormScreenState* form = module(key).form;
    if (!form) return nothingToDo();
    // submit runs before the busy report is raised, so a form that yields no items leaves nothing
    // to end. The items are taken at the press; edits made while the printers re-open are not part
    // of this write.
    std::optional<QList<Json>> items = form->submit();
    if (!items) return nothingToDo();
    reports_.busy(molv::tr(QStringLiteral("writing")));
    return reopenThen(key, [items = std::move(*items)](DynamicFormScreenState& f) { detach(f.writeData(items)); });
}

QCoro::Task<void> PortSetState::read(QString key) {
    if (!module(key).form) return nothingToDo();
    reports_.busy(molv::tr(QStringLiteral("reading")));
    return reopenThen(key, [](DynamicFormScreenState& f) { detach(f.readData()); });
}

// Passes on the label, not the value: with the choices 0 "A" and 2 "B", a value of 2 sends "B".
// The first match wins, and a value that matches no choice leaves the controller's text as it was.
void PortSetState::watchEncryptionType(const FormFieldModel& field, const Json& value) {
    const auto name = field.source.find("ParamName");
    if (name == field.source.end() || !name->is_string() ||
        QString::fromStdString(name->get<std::string>()) != encryptionTypeName())
        return;
    for (const FormChoice& choice : field.hashList) {
        if (choice.value != value) continue;
        // Not inside the change itself: the form is still drawing the new choice.
        QTimer::singleShot(
            0, certificateController_,
            [controller = QPointer<CertificateDownloadController>(certificateController_), label = choice.label] {
                if (controller) controller->setText(label);
            });
        return;
    }
}

} // namespace molv
