// The automatic network setup against the device-service simulator: a wired and a Wi-Fi network
// printer that answer broadcast frames, a USB printer for the self-test page, the application's
// navigator and overlay, and the toasts collected.
#pragma once
#include "app/request/http_api.h"
#include "app/request/http_client.h"
#include "app/request/promise.h"
#include "app/system_setting/auto_set/broadcast_set_state.h"
#include "app/widgets/constant.h"
#include "app/widgets/toast.h"
#include "platform/core/translator.h"
#include "platform/device_service/device_simulator.h"
#include "platform/engine/error_hook.h"
#include "platform/engine/settings.h"
#include "platform/ui/navigator.h"
#include "platform/ui/overlay_host.h"
#include "tests/app/app_test_env.h"
#include "tests/app/app_window.h"
#include "tests/support/test_env.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace molv::test {

// The wifi flag decides the kind, the model and the DHCP state together, so the wired printer
// starts with a fixed address and the Wi-Fi one with DHCP on. Tests that turn DHCP on for the
// wired printer, or off for the Wi-Fi one, can therefore see the change in the simulator.
inline sim::Printer netPrinter(const std::string& id, const std::string& sn, const std::string& ip, bool wifi) {
    sim::Printer p;
    p.id = id;
    p.kind = wifi ? sim::PrinterKind::NetPos : sim::PrinterKind::NetLabel;
    p.name = "Printer " + id;
    p.sn = sn;
    p.ip = ip;
    p.port = 9100;
    p.mask = "255.255.255.0";
    p.gateway = "192.168.10.1";
    p.wifi = wifi;
    p.dhcp = wifi;
    p.model = wifi ? "MR-80" : "ML-420T";
    p.status = sim::Bytes(20, 0);
    return p;
}

// Tests derive from this to get a running simulator and an open window. The settings, toast
// handler, error handler and translator outlive a test, so what SetUp changes in them TearDown has
// to put back or clear.
class AutoSetTest : public testing::Test {
protected:
    void SetUp() override {
        setUpAppTest();
        auto& s = Settings::instance();
        // The receive timeout set here is also the value a test must restore after shortening it
        // for an unanswered call.
        for (const char* name : {HttpClient::kConnectTimeout, HttpClient::kSendTimeout, HttpClient::kReceiveTimeout})
            s.setTimeoutMs(QLatin1String(name), 3000);
        s.setTimeoutMs(QStringLiteral("navigatorTransition"), 0);
        HttpApi::resetForTests();
        // Both handlers capture this fixture, so TearDown has to replace them before the object
        // goes, or a late message would write into destroyed lists.
        setToastHandler([this](const QString& t) { toasts << t; });
        setErrorHandler([this](const QString& m) { errors << m; });
        sim.addPrinter(netPrinter("wired", "SN-N1", "192.168.10.21", false));
        sim.addPrinter(netPrinter("wifi", "SN-W1", "192.168.10.31", true));
        sim::Printer usb;
        usb.id = "usb";
        usb.kind = sim::PrinterKind::Usb;
        usb.sn = "SN-U1";
        usb.model = "ML-420T";
        usb.status = sim::Bytes(20, 0);
        sim.addPrinter(usb);
        // The simulator's start gives the port to talk to, so the service address can only be set
        // after it, and the window opens once both are in place.
        s.setDeviceService(QStringLiteral("127.0.0.1"), sim.start());
        openAppWindow(nav);
    }
    // The window is closed while the simulator still runs and the error handler is still set;
    // closeAppWindow gets the errors collected up to then.
    void TearDown() override {
        closeAppWindow(nav, errors);
        sim.stop();
        setToastHandler({});
        setErrorHandler({});
        HttpApi::resetForTests();
        Settings::instance().setDeviceService(QStringLiteral("127.0.0.1"), 19999);
        Translator::instance().setLocale("en_US");
    }

    // Opens the USB printer and selects it, as the device list leaves a connected printer.
    void connectUsb() {
        // A failed open ends only this helper, because ASSERT returns from the function it stands
        // in. The selection below is then left undone.
        const auto reply = test::await(promise::printerOpen(nlohmann::ordered_json{{"interface", 0}, {"sn", "SN-U1"}}));
        ASSERT_EQ(reply.value("code", -1), 0) << reply.dump();
        device_state::select(7, true);
        device_state::opened(7, QString::fromStdString(reply.value("printerid", std::string())), QString());
        // Drops the open request, so that a test counts just the requests it causes itself.
        sim.clearRequests();
    }

    // The frames that reached the simulator: packet numbers and what each carried.
    std::vector<int> packets() const {
        std::vector<int> out;
        // A frame that could not be parsed gives -1 instead of being skipped, so entry i here and
        // entry i of commands() describe the same frame.
        for (const auto& f : sim.broadcastFrames()) out.push_back(f.frame ? f.frame->packet : -1);
        return out;
    }
    // "unlock_para", "setkey 101=01 02 03 04", ...
    std::vector<std::string> commands() const {
        std::vector<std::string> out;
        for (const auto& f : sim.broadcastFrames()) {
            if (!f.frame) {
                out.push_back("malformed: " + f.malformed);
                continue;
            }
            const sim::V1Command& c = f.frame->command;
            // A "do" command is named by its first argument, such as unlock_para. Other verbs show
            // the key in decimal and the value in hex: key 101 with the bytes 10, 1, 2, 3 reads
            // "setkey 101=0a 01 02 03".
            if (c.verb == "do") {
                out.push_back(c.args.empty() ? "do" : c.args.front());
            } else {
                out.push_back(c.verb + " " + std::to_string(c.keyId) + "=" + sim::toHex(c.value));
            }
        }
        return out;
    }

    // Declared first, so it is built before the simulator and the navigator and destroyed after
    // them.
    ProgramDir dir;
    sim::DeviceSimulator sim;
    Navigator nav;
    QStringList toasts, errors;
};

} // namespace molv::test
