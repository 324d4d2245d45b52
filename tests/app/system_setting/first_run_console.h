// The console of a first run in-process, where the device state and the simulator are in reach:
// the settings that the first-run step wrote (its administrator password), the query engine on a
// fresh store, the fleet of ./run in the device-service simulator and the application's navigator,
// not yet shown.
#pragma once
#include "tests/app/system_setting/console_fixture.h"
#include "tests/support/wait.h"

#include "app/tool/app_preferences.h"
#include "platform/device_service/printer_fixture.h"
#include "tests/support/first_run.h"

namespace molv::test {

// Builds a console inside the test process and takes it down again. The constructor goes from the
// settings to the preferences and logs, then to the store and the simulator, and ends with the
// navigator that draws on them. Tests put simulated printers into the store with storePrinter and
// read the messages gathered in toasts. The destructor drops the pages first, while the store and
// the simulator they may use are still there, and detaches the global hooks before the members
// they refer to are destroyed.
class FirstRunConsole : public ::testing::Test {
protected:
    FirstRunConsole() {
        auto& s = Settings::instance();
        password = firstRun(dir.file("settings.ini"));
        s.load(dir.file("settings.ini"));
        // Set after load, so that these values stand over those the first run wrote. A page change
        // then takes no time.
        s.setTimeoutMs("navigatorTransition", 0);
        s.setTimeoutMs("firstRunCheck", 600000);
        for (const char* name : {HttpClient::kConnectTimeout, HttpClient::kSendTimeout, HttpClient::kReceiveTimeout})
            s.setTimeoutMs(QLatin1String(name), 3000);
        AppPreferences::init();
        LogUtils::resetForTests();
        LogUtils::init();
        useBuiltTranslations();
        installEngine(dir.path());
        startConsole(dir);
        for (const sim::Printer& p : sim::loadPrinters(MOLV_TEST_SOURCE_DIR "/assets/sim/printers.json"))
            sim.addPrinter(p);
        // start returns the port the simulator listens on, so the address can be set no earlier
        // than this.
        s.setDeviceService(QStringLiteral("127.0.0.1"), sim.start());
        setToastHandler([this](const QString& t) { toasts << t; });
        nav.resize(1280, 720);
        nav.setRouteGenerator(&UnitRouter::generateRoute);
        Constant::globalNavKey().attach(&nav);
        OverlayHost::setHost(&nav);
        CurrentUser::clearForTests();
    }
    ~FirstRunConsole() override {
        nav.replaceStack({});
        QCoreApplication::processEvents();
        // The disconnect needs the client, so it comes before setPrisma(nullptr).
        if (DataBaseInfo::prisma()) await(DataBaseInfo::prisma()->disconnect());
        DataBaseInfo::setPrisma(nullptr);
        OverlayHost::setHost(nullptr);
        sim.stop();
        setToastHandler({});
        stopConsole();
        LogUtils::resetForTests();
    }
    void storePrinter(const std::string& id, int interface) {
        const sim::Printer p = sim.printer(id);
        TbDeviceCreateInput row;
        row.groupId = 1;
        row.name = QString::fromStdString(p.name);
        row.model = QString::fromStdString(p.model);
        row.interface = interface;
        row.sn = QString::fromStdString(p.sn);
        if (interface == 1) row.serialNumber = QString::fromStdString(p.serialPort);
        // Interface 1 keeps the serial port, 2 and above the network address; 0 stores neither.
        if (interface >= 2) {
            row.ip = QString::fromStdString(p.ip);
            row.port = QString::number(p.port);
        }
        await(DataBaseInfo::prisma()->tbDevice().create(row));
    }

    test::ProgramDir dir;
    QString password;
    sim::DeviceSimulator sim;
    Navigator nav;
    QStringList toasts;
};

} // namespace molv::test
