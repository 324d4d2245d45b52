// What the port settings page does, without its widgets: one section per connection kind that the
// current model configuration enables, each its own settings form with "setting" and "read", the
// count notice, and the watch of the Wi-Fi encryption type that tells the certificate panel. It
// owns each section's form state; the view shows its reports.
#pragma once
#include "app/request/http_api.h"
#include "app/system_setting/port_set/certificate_download_controller.h"
#include "app/system_setting/port_set/certificate_download_state.h"
#include "app/tool/reports.h"
#include "app/widgets/dynamic_form/dynamic_form_screen_state.h"
#include "platform/engine/jobs.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <array>
#include <memory>

namespace molv {

// One connection kind's section.
struct ModulesConfig {
    bool enabled = false; // set once the page has built the section; never cleared
    QPointer<DynamicFormScreenState> form;
    // The section's button keys ("setting", "read"), refilled in place; the view makes the buttons.
    QStringList buttons;
    std::shared_ptr<FormData> formData = std::make_shared<FormData>();
    QString parsedFrom; // the locale and item list the form's fields were made from
};

class PortSetState : public QObject {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;
    static constexpr int moduleCount = 6;
    // The configuration member, the module key and the title's translation key, in page order.
    struct ModuleInfo {
        const char* member;
        const char* key;
        const char* title;
    };
    static const std::array<ModuleInfo, moduleCount>& moduleTable();
    // The field whose choice tells the certificate panel the encryption type (exact ParamName).
    static const QString& encryptionTypeName();

    explicit PortSetState(QObject* parent = nullptr);
    ~PortSetState() override;

    // Takes the port configuration and the locale again and builds every enabled section.
    void build();
    // The module keys of the sections the last build showed, in page order.
    const QStringList& shownModules() const { return shown_; }
    // Whether the last build gave the Wi-Fi section the certificate panel.
    bool showsCertificate() const { return showsCertificate_; }
    ModulesConfig& module(const QString& key);
    const Json& portConfig() const { return portConfig_; }
    QString locale() const { return locale_; }
    int lastCount() const { return lastCount_; }
    CertificateDownloadController* certificateController() const { return certificateController_; }
    // Made with the first Wi-Fi section that shows the panel; lives as long as the page.
    CertificateDownloadState* certificateState() const { return certificateState_; }
    const Reports* reports() const { return &reports_; }

    // Refills the module's buttons: "setting", and "read" only with exactly one selected printer.
    const QStringList& getButtonList(const QString& key);
    // "setting" and "read" of a section: the selected printers are re-opened, then the section's
    // form writes or reads them (and ends the busy phase when it is done).
    QCoro::Task<void> setting(QString key);
    QCoro::Task<void> read(QString key);
    void onCount(int n);

signals:
    // The sections were built again: the view redraws the page.
    void rebuilt();
    // The module's buttons were refilled: the view rebuilds its row.
    void buttonsChanged(const QString& key);

private:
    int indexOf(const QString& key) const;
    void buildModule(int index, const Json& itemList);
    void watchEncryptionType(const FormFieldModel& field, const Json& value);
    // Re-opens the printers, then hands the section's form its step.
    QCoro::Task<void> reopenThen(QString key, std::function<void(DynamicFormScreenState& form)> step);

    QString locale_;
    QMetaObject::Connection subscription_;
    CertificateDownloadController* certificateController_ = nullptr;
    CertificateDownloadState* certificateState_ = nullptr;
    std::array<ModulesConfig, moduleCount> modules_;
    Json portConfig_;
    int lastCount_ = 0;
    QStringList shown_;
    bool showsCertificate_ = false;
    Reports reports_;
    // Presses in different sections run side by side, each to its own form's step.
    Jobs reopens_{Jobs::Policy::EveryResult};
};

} // namespace molv
