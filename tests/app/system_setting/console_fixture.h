// The settings console against the device-service simulator and a migrated store: the program's
// model configuration documents, a fleet of simulated printers stored in groups, a logged-in
// administrator and the application's navigator.
#pragma once
#include "app/authentication/current_user.h"
#include "app/databases/global_db.h"
#include "app/request/http_api.h"
#include "app/request/http_client.h"
#include "app/request/reconnect.h"
#include "app/router/unit_router.h"
#include "app/system_setting/device_list/device_list_state.h"
#include "app/system_setting/navigation/console_session.h"
#include "app/system_setting/navigation/system_parameter_navigation.h"
#include "app/tool/assets.h"
#include "app/tool/device/configured_model_lookup.h"
#include "app/tool/device/data_converter.h"
#include "app/tool/device/system_config.h"
#include "app/tool/log_utils.h"
#include "app/widgets/constant.h"
#include "app/widgets/controls/info_list.h"
#include "app/widgets/dialog/alert_dialog.h"
#include "app/widgets/toast.h"
#include "platform/core/translator.h"
#include "platform/device_service/device_simulator.h"
#include "platform/engine/error_hook.h"
#include "platform/engine/settings.h"
#include "platform/ui/navigator.h"
#include "platform/ui/overlay_host.h"
#include "tests/app/app_test_env.h"
#include "tests/app/app_window.h"
#include "tests/app/widgets/dialog_store_fixture.h"
#include "tests/support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace molv::test {

inline sim::Printer usbPrinter(const std::string& id, const std::string& model, const std::string& firmware = "V1.0") {
    sim::Printer p;
    p.id = id;
    p.kind = sim::PrinterKind::Usb;
    p.name = "Printer " + id;
    p.sn = "SN-" + id;
    p.model = model;
    p.firmware = firmware;
    p.status = sim::Bytes(20, 0);
    return p;
}

// The program folder as the built console has it (its data and the sample model documents), the
// model configuration loaded from there as at start-up, and no device state.
inline void startConsole(const ProgramDir& dir) {
    HttpApi::resetForTests();
    ConsoleSession::current().deviceList().reset();
    QFile::link(QStringLiteral(MOLV_TEST_DATA_DIR), dir.file("data"));
    QDir().mkpath(dir.file("configAll"));
    for (const char* doc : {"label_printers.dll", "receipt_printers.dll"})
        QFile::copy(QStringLiteral(MOLV_TEST_BIN_DIR "/configAll/") + QLatin1String(doc),
                    dir.file(QStringLiteral("configAll/") + QLatin1String(doc)));
    DataConverter::instance().resetForTests();
    system_config::resetForTests();
    system_config::initSystemConfig();
    ConfiguredModelLookup::install();
}

// Back to no device state, no model configuration and the default device service.
inline void stopConsole() {
    ConsoleSession::current().deviceList().reset();
    setModelConfigLookup(nullptr);
    DataConverter::instance().resetForTests();
    system_config::resetForTests();
    CurrentUser::clearForTests();
    HttpApi::resetForTests();
    Settings::instance().setDeviceService(QStringLiteral("127.0.0.1"), 19999);
}

// The console over the store that `provider` names; ConsoleTest takes it from the test's parameter.
class ConsoleFixture : public testing::Test {
protected:
    virtual PrismaProvider provider() const = 0;

    // The settings shell as the program opens it, shown; null if it did not open.
    SystemParameterNavigation* openShell() {
        nav.pushNamed(QStringLiteral("system_setting"));
        nav.show();
        QCoreApplication::processEvents();
        return qobject_cast<SystemParameterNavigation*>(nav.topPage());
    }

    void SetUp() override {
        setUpAppTest();
        auto& s = Settings::instance();
        for (const char* name : {HttpClient::kConnectTimeout, HttpClient::kSendTimeout, HttpClient::kReceiveTimeout})
            s.setTimeoutMs(QLatin1String(name), 3000);
        s.setTimeoutMs(QLatin1String(reconnect::kReopenPause), 1);
        s.setTimeoutMs(QStringLiteral("navigatorTransition"), 0);
        startConsole(dir);
        setToastHandler([this](const QString& t) { toasts << t; });
        setErrorHandler([this](const QString& m) { errors << m; });
        for (const sim::Printer& p : fleet()) sim.addPrinter(p);
        s.setDeviceService(QStringLiteral("127.0.0.1"), sim.start());
        if (!store.open(dir.path(), provider())) GTEST_SKIP() << "no test MariaDB";
        line2 = store.addGroup(QStringLiteral("Line 2"), 0).id;
        hidden = store.addGroup(QStringLiteral("Hidden"), 0).id;
        for (const auto& [id, group] :
             std::map<std::string, std::int64_t>{{"A", 1}, {"B", 1}, {"C", 1}, {"D", line2}, {"E", hidden}})
            rows[id] = addDevice(id, group);
        User admin = store.users().front();
        admin.groupIds = QStringLiteral("1,%1,x").arg(line2);
        CurrentUser::set(admin);
        nav.setRouteGenerator(&UnitRouter::generateRoute);
        openAppWindow(nav);
    }
    void TearDown() override {
        closeAppWindow(nav, errors);
        sim.stop();
        GlobalDB::instance().resetForTests();
        assets::setRootForTests({});
        setToastHandler({});
        setErrorHandler({});
        stopConsole();
        Translator::instance().setLocale("en_US");
        LogUtils::resetForTests();
    }

    // Three label printers of one model, a receipt printer, and one in a group the user cannot see.
    virtual std::vector<sim::Printer> fleet() const {
        return {usbPrinter("A", "ML-420T", "V2.1.4"), usbPrinter("B", "ML-420T", "V2.1.5"),
                usbPrinter("C", "ML-420T", "V2.1.6"), usbPrinter("D", "MR-80", "V1.0.9"), usbPrinter("E", "ML-420T")};
    }

    std::int64_t addDevice(const std::string& id, std::int64_t group) {
        const sim::Printer p = sim.printer(id);
        TbDeviceCreateInput row;
        row.groupId = group;
        row.name = QString::fromStdString(p.name);
        row.model = QString::fromStdString(p.model);
        row.interface = 0;
        row.sn = QString::fromStdString(p.sn);
        return test::await(store.client().tbDevice().create(row))->id;
    }
    std::optional<TbDevice> storedRow(const std::string& id) {
        for (const TbDevice& d : store.devices())
            if (d.id == rows.at(id)) return d;
        return std::nullopt;
    }

    DeviceListState& list() { return ConsoleSession::current().deviceList(); }
    void load() { test::await(list().getDeviceList()); }
    void tick(std::initializer_list<const char*> ids) {
        for (const char* id : ids) list().tick(rows.at(id), true);
    }
    QList<qint64> ids(std::initializer_list<const char*> names) const {
        QList<qint64> out;
        for (const char* n : names) out << rows.at(n);
        return out;
    }
    int requestCount(const std::string& funcname) const { return static_cast<int>(sim.requests(funcname).size()); }
    // The groups of the result dialog on top as (name, rows); none when no result dialog is on top.
    QList<InfoGroupItem> shownGroups() const {
        QList<InfoGroupItem> groups;
        auto* d = qobject_cast<AlertToast*>(nav.topDialog());
        auto* group = d ? d->findChild<InfoGroup*>() : nullptr;
        if (!group) return groups;
        for (int i = 0; i < group->lists().size(); ++i)
            groups.append(InfoGroupItem{group->names()[i]->text(), group->lists()[i]->items()});
        return groups;
    }

    ProgramDir dir;
    sim::DeviceSimulator sim;
    DialogStore store;
    Navigator nav;
    std::map<std::string, qint64> rows;
    std::int64_t line2 = 0, hidden = 0;
    QStringList toasts, errors;
};

class ConsoleTest : public ConsoleFixture, public testing::WithParamInterface<PrismaProvider> {
protected:
    PrismaProvider provider() const override { return GetParam(); }
};

inline std::string providerName(const testing::TestParamInfo<PrismaProvider>& info) {
    return info.param == PrismaProvider::mysql ? "MariaDb" : "Sqlite";
}

} // namespace molv::test
