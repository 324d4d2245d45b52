// The printer information page without widgets: the read-only information form of the current
// model and its "readInfo", the decoded status of the first selected printer and its "readStatus",
// and what a rising count of selected printers clears. The view (PrinterInfo) draws it and shows
// its reports.
#pragma once
#include "app/request/http_api.h"
#include "app/tool/reports.h"
#include "app/widgets/dynamic_form/dynamic_form_screen_state.h"
#include "platform/engine/jobs.h"

#include <QCoroTask>
#include <QObject>
#include <memory>
#include <nlohmann/json.hpp>

namespace molv {

class PrinterInfoState : public QObject {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    explicit PrinterInfoState(QObject* parent = nullptr);
    ~PrinterInfoState() override;

    // The current model's PrinterInfoConfig, read again at every build (also printed).
    const Json& config() const { return config_; }
    void build();
    bool showsInfo() const;
    bool showsStatus() const;

    // The information form: the fields of PrinterInfoList.ParamList, parsed at every build; made at
    // the first build and kept, so its values survive rebuilds. Null before.
    DynamicFormScreenState* getDynamicForm();
    DynamicFormScreenState* form() const { return form_; }
    FormData& formData() { return *formData_; }

    QString statusText() const { return statusText_; }
    // The operator's edit of the status box: stored, nothing redrawn.
    void setStatusText(const QString& text) { statusText_ = text; }
    bool isBusy() const { return statusReads_.isRunning(); }
    int lastCount() const { return lastCount_; }
    const Reports* reports() const { return &reports_; }

    // The buttons: "readInfo" has no guard (the loading overlay takes the presses); "readStatus"
    // does nothing while a status read runs.
    QCoro::Task<void> readInfo();
    void pressReadStatus();
    QCoro::Task<void> readStatus();
    void onCount(int n);

signals:
    // A new selection from none: the model's configuration is read again and what was shown goes.
    void changed();
    // The status text changed.
    void statusChanged();

private:
    QString statusText_;
    Json config_ = Json::object();
    std::shared_ptr<FormData> formData_;
    DynamicFormScreenState* form_ = nullptr; // a child, made at the first build
    QMetaObject::Connection subscription_;
    int lastCount_ = 0;
    Reports reports_;
    Jobs infoReads_;
    Jobs statusReads_;
};

} // namespace molv
