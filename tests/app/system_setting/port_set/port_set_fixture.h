// The port settings page against the simulator and a SQLite store: printers of three models
// connected through the device list, the shell's count handler choosing the model configuration,
// and a file dialog that answers what the test gives it.
#pragma once
#include "app/system_setting/navigation/system_parameter_navigation_state.h"
#include "app/system_setting/port_set/port_set_state.h"
#include "app/widgets/controls/info_list.h"
#include "app/widgets/dialog/alert_dialog.h"
#include "app/widgets/report/report_binder.h"
#include "platform/engine/detach.h"
#include "platform/engine/platform_services.h"
#include "platform/engine/service_registry.h"
#include "tests/app/system_setting/console_fixture.h"

#include <QCoroSignal>
#include <QLabel>
#include <QTest>

namespace molv::test {

// A file dialog that answers its queued paths in turn ("" cancels) and can hold its answer.
class QueuedFileDialog : public FileDialogService {
public:
    QStringList answers;
    QList<QStringList> asked; // the extensions of each opening
    bool hold = false;
    QObject release;
    QCoro::Task<QStringList> openFiles(QStringList extensions, bool) override {
        asked.append(extensions);
        if (hold) co_await qCoro(&release, &QObject::objectNameChanged);
        const QString path = answers.isEmpty() ? QString() : answers.takeFirst();
        co_return path.isEmpty() ? QStringList() : QStringList{path};
    }
    QCoro::Task<QString> saveFile(QString, QStringList) override { co_return QString(); }
    void answerNow() { release.setObjectName(release.objectName() + QLatin1Char('x')); }
};

class PortSetTest : public ConsoleTest {
protected:
    // A, B and E are ML-420T (every section and the certificate panel), C the generic model
    // (Ethernet only) and D a model whose port configuration is incomplete.
    std::vector<sim::Printer> fleet() const override {
        return {usbPrinter("A", "ML-420T"), usbPrinter("B", "ML-420T"), usbPrinter("C", "ML-GENERIC"),
                usbPrinter("D", "ML-BARE"), usbPrinter("E", "ML-420T")};
    }

    void SetUp() override {
        ConsoleTest::SetUp();
        if (IsSkipped()) return;
        addBareModel();
        // The form's re-open after a write would change handles under the test's next step.
        Settings::instance().setTimeoutMs(QStringLiteral("form.reopen_delay"), 600000);
        ServiceRegistry::set<FileDialogService>(files);
        shell = std::make_unique<SystemParameterNavigationState>();
        load();
    }
    void TearDown() override {
        page.reset();
        shell.reset();
        ServiceRegistry::set<FileDialogService>(nullptr);
        ConsoleTest::TearDown();
    }

    // USB on "true" as text, Ethernet without its flag, Wi-Fi without "DownloadCertificate".
    void addBareModel() {
        const nlohmann::ordered_json wifiList = sampleList("WiFiSettingList");
        const nlohmann::ordered_json doc = {
            {"ModelList",
             {{{"ModelName", "ML-BARE"},
               {"PrinterInfoConfig", sampleModel()["PrinterInfoConfig"]},
               {"BasicSettingConfig", sampleModel()["BasicSettingConfig"]},
               {"ConnectSettingConfig",
                {{"IsEnable", true},
                 {"USBSettingList", {{"IsEnable", "true"}, {"ParamList", sampleList("USBSettingList")}}},
                 {"NetSettingList", {{"ParamList", sampleList("NetSettingList")}}},
                 {"WiFiSettingList", {{"IsEnable", true}, {"ParamList", wifiList}}}}}}}}};
        writeFile(dir.file("configAll/zz_bare.dll"), QByteArray::fromStdString(doc.dump()).toBase64());
        DataConverter::instance().resetForTests();
        system_config::resetForTests();
        system_config::initSystemConfig();
    }
    // The label sample's first model (ML-420T).
    static nlohmann::ordered_json sampleModel() {
        QFile f(QStringLiteral(MOLV_TEST_SOURCE_DIR "/assets/config/models/label_printers.json"));
        f.open(QIODevice::ReadOnly);
        return nlohmann::ordered_json::parse(f.readAll().toStdString())["ModelList"][0];
    }
    static nlohmann::ordered_json sampleList(const char* member) {
        return sampleModel()["ConnectSettingConfig"][member]["ParamList"];
    }

    // Ticks and connects the printers as the operator would; the count notices are delivered.
    void connectPrinters(std::initializer_list<const char*> names) {
        tick(names);
        test::await(list().connectDevice());
        list().clearResults();
        QCoreApplication::processEvents();
    }
    // Disconnects every ticked printer and unticks them.
    void disconnectAll() {
        test::await(list().closeDevice());
        list().clearResults();
        list().tickAll(false);
        QCoreApplication::processEvents();
        toasts.clear();
    }
    PortSetState& makePage() {
        page = std::make_unique<PortSetState>();
        // As its views do: the page's busy phases show the overlay, which the form's step closes;
        // the sections' forms report to the form views that draw them.
        bindReports(page->reports(), page.get());
        for (const QString& key : page->shownModules()) bindReports(page->module(key).form->reports(), page.get());
        return *page;
    }
    DynamicFormScreenState& form(const QString& key) { return *page->module(key).form; }
    // What one printer received as setkey commands, by key id, in order.
    std::vector<int> setKeyIds(const char* name) const {
        std::vector<int> out;
        for (const auto& r : sim.requests())
            if (r.printer == name)
                for (const auto& c : r.commands)
                    if (c.verb == "setkey") out.push_back(c.keyId);
        return out;
    }
    std::vector<std::string> doNames(const char* name) const {
        std::vector<std::string> out;
        for (const auto& r : sim.requests())
            if (r.printer == name)
                for (const auto& c : r.commands)
                    if (c.verb == "do" && !c.args.empty()) out.push_back(c.args[0]);
        return out;
    }
    AlertToast* dialog() const { return qobject_cast<AlertToast*>(nav.topDialog()); }

    std::shared_ptr<QueuedFileDialog> files = std::make_shared<QueuedFileDialog>();
    std::unique_ptr<SystemParameterNavigationState> shell;
    std::unique_ptr<PortSetState> page;
};

} // namespace molv::test
