// The settings form against the in-process device-service simulator, with the sample label model
// as the current model configuration, what the form reports and the rows it hands on for the
// result dialogs, and a navigator for the forms drawn on screen.
#pragma once
#include "app/tool/device/data_converter.h"
#include "app/tool/device/system_config.h"
#include "app/tool/redact.h"
#include "app/widgets/constant.h"
#include "app/widgets/dialog/alert_dialog.h"
#include "app/widgets/dynamic_form/buzzer_value.h"
#include "app/widgets/dynamic_form/dynamic_form_screen_state.h"
#include "platform/core/translator.h"
#include "platform/ui/navigator.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/screen_scale.h"
#include "tests/app/request/sim_link_fixture.h"
#include "tests/support/report_log.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace molv::test {

using Json = nlohmann::ordered_json;

inline Json sampleModels(const char* file = "label_printers.json") {
    QFile f(QStringLiteral(MOLV_TEST_SOURCE_DIR "/assets/config/models/") + QLatin1String(file));
    f.open(QIODevice::ReadOnly);
    return Json::parse(f.readAll().toStdString());
}

// The basic settings of the label sample model (its first model).
inline Json sampleBasicList() {
    return sampleModels()["ModelList"][0]["BasicSettingConfig"]["BasicSettingList"];
}

// A parameter list of the label sample model's port settings, by its list name.
inline Json samplePortList(const char* list) {
    return sampleModels()["ModelList"][0]["ConnectSettingConfig"][list]["ParamList"];
}

class FormTest : public SimLinkTest {
protected:
    FormTest() {
        useBuiltTranslations();
        system_config::resetForTests();
        DataConverter::instance().resetForTests();
        const QString folder = dir.path() + QStringLiteral("/configAll");
        QDir().mkpath(folder);
        QFile models(QStringLiteral(MOLV_TEST_SOURCE_DIR "/assets/config/models/label_printers.json"));
        models.open(QIODevice::ReadOnly);
        writeFile(folder + QStringLiteral("/label.dll"), models.readAll().toBase64());
        system_config::initSystemConfig();
        window.resize(1280, 720);
        nav->resize(1280, 720);
        ScreenScale::instance().setWindowSize({1280, 720});
        nav->push(new QWidget, false);
        Constant::globalNavKey().attach(nav);
        Settings::instance().setTimeoutMs(QStringLiteral("form.setting_pause"), 1);
        // The re-open after a write would change the handles under the next step of a test.
        Settings::instance().setTimeoutMs(QStringLiteral("form.reopen_delay"), 600000);
    }
    ~FormTest() override {
        state.reset();
        system_config::resetForTests();
        DataConverter::instance().resetForTests();
        OverlayHost::dismissLoading();
    }

    // Printers "p1", "p2", ... at these resolutions, connected and selected, the sample model current.
    void connectPrinters(const std::vector<int>& dpis) {
        for (size_t i = 0; i < dpis.size(); ++i) {
            sim::Printer p = netPrinter("p" + std::to_string(i + 1), 9101 + static_cast<int>(i));
            p.dpi = dpis[i];
            sim.addPrinter(p);
        }
        startSim();
        for (size_t i = 0; i < dpis.size(); ++i)
            connect(netItem(static_cast<qint64>(i) + 1, 9101 + static_cast<int>(i)));
        system_config::getBatchPrinterConfig(HttpApi::batchIdsList(), HttpApi::printerAllList());
        sim.clearRequests();
    }

    DynamicFormScreenState& makeForm(const Json& records, DynamicFormScreenState::ChangeCallback onChange = {}) {
        state = std::make_unique<DynamicFormScreenState>(
            dynamic_form::parseForm(QString::fromStdString(records.dump()), QStringLiteral("en_US")), data,
            std::move(onChange));
        reports = std::make_unique<test::ReportLog>(state->reports());
        QObject::connect(state.get(), &DynamicFormScreenState::readFailuresReported,
                         [this](const QList<InfoItem>& rows) { readFailures.append(rows); });
        QObject::connect(state.get(), &DynamicFormScreenState::writeFailuresReported,
                         [this](const QList<InfoGroupItem>& groups) { writeFailures.append(groups); });
        return *state;
    }
    QStringList notices() const { return reports ? reports->notices : QStringList(); }

    // The setkey commands a printer received for a key id, in order.
    std::vector<sim::V1Command> setKeys(const std::string& printer, int keyId) const {
        std::vector<sim::V1Command> out;
        for (const auto& r : sim.requests())
            if (r.printer == printer)
                for (const auto& c : r.commands)
                    if (c.verb == "setkey" && c.keyId == keyId) out.push_back(c);
        return out;
    }
    // The names of the "do" commands a printer received, in order.
    std::vector<std::string> doNames(const std::string& printer) const {
        std::vector<std::string> out;
        for (const auto& r : sim.requests())
            if (r.printer == printer)
                for (const auto& c : r.commands)
                    if (c.verb == "do" && !c.args.empty()) out.push_back(c.args[0]);
        return out;
    }
    QString log() const { return readFile(LogUtils::logFilePath()); }

    QWidget window;
    Navigator* nav = new Navigator(&window);
    std::shared_ptr<FormData> data = std::make_shared<FormData>();
    std::unique_ptr<DynamicFormScreenState> state;
    std::unique_ptr<test::ReportLog> reports; // of the form makeForm made last
    QList<QList<InfoItem>> readFailures; // every read's rows for the result list
    QList<QList<InfoGroupItem>> writeFailures; // every write's groups for the result dialog
};

} // namespace molv::test
