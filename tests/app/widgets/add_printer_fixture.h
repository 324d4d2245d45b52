// The add-printer tests' world: the device-service simulator, the update-service stand-in, a
// migrated SQLite store, a local model configuration and two serial ports, with the messages
// the operator would see collected.
#pragma once
#include "app/authentication/current_user.h"
#include "app/databases/global_db.h"
#include "app/request/http_client.h"
#include "app/request/http_get_config.h"
#include "app/tool/assets.h"
#include "app/tool/device/data_converter.h"
#include "app/tool/device/model_config_lookup.h"
#include "app/tool/device/model_documents.h"
#include "app/tool/log_utils.h"
#include "app/widgets/constant.h"
#include "app/widgets/toast.h"
#include "platform/device_service/device_simulator.h"
#include "platform/engine/error_hook.h"
#include "platform/engine/platform_services.h"
#include "platform/engine/service_registry.h"
#include "platform/ui/navigator.h"
#include "platform/ui/overlay_host.h"
#include "platform/update_service/update_service.h"
#include "tests/app/app_test_env.h"
#include "tests/app/widgets/dialog_store_fixture.h"

#include <QTest>
#include <gtest/gtest.h>

namespace molv::test::add_printer_world {

// modelReads() compares this text character by character with the data parameter of the logged
// requests, so a change in spacing or letter case makes its count fall to 0 without an error.
inline const char* const kModelQuery = "1b 1c 26 20 56 31 20 67 65 74 6b 65 79 0d 0a 00 04 00 20";

// nlohmann makes a brace list an object when every element is a pair that starts with a string,
// and an array otherwise. Dropping one pair of braces around PrinterVersion would therefore change
// the document's shape and still compile.
inline nlohmann::ordered_json modelEntry(const std::string& name) {
    return nlohmann::ordered_json{{"ModelName", name},
                                  {"PrinterInfoConfig",
                                   {{"PrinterVersion",
                                     {{"KeyID", 0},
                                      {"KeyType", 1},
                                      {"KeyLength", 0},
                                      {"ValID", "fw_version"},
                                      {"IsEnable", true},
                                      {"FunctionType", 2}}}}}};
}

// The local configuration knows these models; no model map entry.
class LocalModels : public ModelConfigLookup {
public:
    // One object whose ModelList holds three entries. The fixture also gives it to DataConverter,
    // so both sources of model data agree when a test starts.
    nlohmann::ordered_json config{
        {"ModelList",
         nlohmann::ordered_json::array({modelEntry("KL-420"), modelEntry("KP-80"), modelEntry("KL-610")})}};
    // Reads config again on each call, so the object must outlive the returned task. The model
    // name is taken by value, which keeps it valid if the coroutine is suspended.
    QCoro::Task<std::vector<nlohmann::ordered_json>> modelEntries(QString model) override {
        co_return ModelDocuments::fromMerged(config).entriesNamed(model.toStdString());
    }
    QCoro::Task<QString> commonConfigName(QString) override { co_return QString(); }
};

class FakeSerialPorts : public SerialPortService {
public:
    QStringList portNames() const override { return {QStringLiteral("COM1"), QStringLiteral("COM3")}; }
};

// Serial number and firmware follow from the id: "u1" gives SN-u1 and FW-u1, so a test can foresee
// the stored values. Without a name the printer has an empty one.
inline sim::Printer usbPrinter(const std::string& id, const std::string& model, const std::string& name = {}) {
    sim::Printer p;
    p.id = id;
    p.kind = sim::PrinterKind::Usb;
    p.sn = "SN-" + id;
    p.name = name;
    p.model = model;
    p.firmware = "FW-" + id;
    return p;
}

// The model doubles as the printer's name, and the kind set by usbPrinter() is overwritten.
inline sim::Printer netPrinter(const std::string& id, const std::string& model, const std::string& ip, int port) {
    sim::Printer p = usbPrinter(id, model, model);
    p.kind = sim::PrinterKind::NetLabel;
    p.ip = ip;
    p.port = port;
    return p;
}

class AddPrinterFixture : public ::testing::Test {
protected:
    // Uses EXPECT_TRUE because the ASSERT macros contain a return, which a constructor does not
    // allow. A failed start is recorded and the set-up goes on.
    AddPrinterFixture() {
        setUpAppTest();
        auto& s = Settings::instance();
        for (const char* name : {HttpClient::kConnectTimeout, HttpClient::kSendTimeout, HttpClient::kReceiveTimeout})
            s.setTimeoutMs(QLatin1String(name), 3000);
        for (const char* name : {http_getConfig::kListSendTimeout, http_getConfig::kListReceiveTimeout})
            s.setTimeoutMs(QLatin1String(name), 3000);
        EXPECT_TRUE(updates.start());
        s.setUpdateServiceBase(QString::fromStdString(updates.baseUrl()));
        // Only the address of the member is handed over, so the destructor takes it back before
        // models is destroyed.
        setModelConfigLookup(&models);
        DataConverter::instance().setCache(models.config);
        ServiceRegistry::set<SerialPortService>(std::make_shared<FakeSerialPorts>());
        // Both handlers capture this and are replaced in the destructor, so that no later message
        // reaches a dead fixture.
        setToastHandler([this](const QString& t) { toasts << t; });
        setErrorHandler([this](const QString& m) { errors << m; });
        Constant::globalNavKey().attach(&navigator);
        navigator.resize(1280, 720);
        EXPECT_TRUE(store.open(dir.path(), PrismaProvider::sqlite));
        CurrentUser::set(User{1, QStringLiteral("admin"), QString(), QString(), 0, 1, 1, QStringLiteral("1")});
    }
    // A test's dialog or state is gone before this runs.
    ~AddPrinterFixture() override {
        operationLog();
        // Any message sent to the error hook fails the test, even when its body never looks at
        // errors.
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        GlobalDB::instance().resetForTests();
        assets::setRootForTests({});
        sim.stop();
        updates.stop();
        OverlayHost::dismissLoading();
        setToastHandler({});
        setErrorHandler({});
        setModelConfigLookup(nullptr);
        DataConverter::instance().resetForTests();
        ServiceRegistry::set<SerialPortService>(nullptr);
        CurrentUser::clearForTests();
        // Settings outlives the fixture, so the port of the stopped simulator is replaced here.
        Settings::instance().setDeviceService(QStringLiteral("127.0.0.1"), 19999);
        LogUtils::resetForTests();
    }

    // The printers are moved into the simulator before it starts, and the port that start()
    // returns goes into the settings.
    void startSim(std::vector<sim::Printer> printers) {
        for (auto& p : printers) sim.addPrinter(std::move(p));
        Settings::instance().setDeviceService(QStringLiteral("127.0.0.1"), sim.start());
    }
    int count(const std::string& funcname) const { return static_cast<int>(sim.requests(funcname).size()); }
    int modelReads() const {
        int n = 0;
        // The comparison adds 1 or 0. A request without data counts as an empty text and does not
        // match.
        for (const auto& r : sim.requests("WriteAndReadData_Value_Key")) n += r.params.value("data", "") == kModelQuery;
        return n;
    }
    // Every printer opened is closed again (nobody waits for the close requests, so they are given
    // the event loop until they have arrived).
    void expectAllClosed() {
        auto allClosed = [this] {
            for (const std::string& id : sim.printerIds())
                if (!sim.handleOf(id).empty()) return false;
            return true;
        };
        (void)QTest::qWaitFor(allClosed, 10000);
        // The result of the wait is dropped because this loop checks again and names each printer
        // still open.
        for (const std::string& id : sim.printerIds()) EXPECT_EQ(sim.handleOf(id), "") << id << " is still open";
    }

    // Members are destroyed in reverse order, so the store goes before the directory that its
    // database was opened in.
    ProgramDir dir;
    DialogStore store;
    LocalModels models;
    sim::DeviceSimulator sim;
    sim::UpdateService updates;
    Navigator navigator;
    // The handlers from the constructor fill toasts and errors, while callbacks is left for the
    // test's own dialog callback.
    QStringList toasts, errors, callbacks;
};

} // namespace molv::test::add_printer_world
