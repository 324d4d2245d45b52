// A device-state test against the in-process device-service simulator: short time-outs and pauses,
// collected toasts (of the screens and the notices of the device link), and printers opened and selected as the device list would leave them.
#pragma once
#include "app/request/http_api.h"
#include "app/request/http_client.h"
#include "app/request/promise.h"
#include "app/request/reconnect.h"
#include "app/tool/log_utils.h"
#include "app/widgets/toast.h"
#include "platform/device_service/device_simulator.h"
#include "platform/engine/error_hook.h"
#include "platform/engine/settings.h"
#include "platform/os/gbk.h"
#include "tests/support/notice_log.h"
#include "tests/support/test_env.h"

#include <QCoreApplication>
#include <QStringList>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace molv::test {

// The bytes a printer should receive for a command text: as they stand, as GBK, as UTF-8.
inline sim::Units unitsOf(const QByteArray& bytes) {
    sim::Units units;
    for (const char c : bytes) units.push_back(static_cast<uint8_t>(c));
    return units;
}
inline sim::Units gbkBytes(const QString& text) {
    return unitsOf(QByteArray::fromStdString(os::utf8ToGbk(text.toStdString())));
}
inline sim::Units utf8Bytes(const QString& text) {
    return unitsOf(text.toUtf8());
}

class SimLinkTest : public ::testing::Test {
protected:
    SimLinkTest() {
        LogUtils::init();
        auto& s = Settings::instance();
        for (const char* name : {HttpClient::kConnectTimeout, HttpClient::kSendTimeout, HttpClient::kReceiveTimeout})
            s.setTimeoutMs(QLatin1String(name), 3000);
        s.setTimeoutMs(QLatin1String(reconnect::kReopenPause), 1);
        HttpApi::resetForTests();
        setToastHandler([this](const QString& text) { toasts << text; });
        notices_.emplace([this](const QString& text) { toasts << text; });
        setErrorHandler([this](const QString& message) { errors << message; });
    }
    ~SimLinkTest() override {
        sim.stop();
        notices_.reset();
        setToastHandler({});
        setErrorHandler({});
        HttpApi::resetForTests();
        Settings::instance().setDeviceService(QStringLiteral("127.0.0.1"), 19999);
        LogUtils::resetForTests();
    }

    void startSim() {
        const int port = sim.start();
        Settings::instance().setDeviceService(QStringLiteral("127.0.0.1"), port);
    }

    // A network printer whose 5-byte status reports no condition.
    static sim::Printer netPrinter(const std::string& id, int tcpPort) {
        sim::Printer p;
        p.id = id;
        p.kind = sim::PrinterKind::NetLabel;
        p.name = "Printer " + id;
        p.sn = "SN-" + id;
        p.ip = "10.0.0.7";
        p.port = tcpPort;
        p.model = "ML-420T";
        p.status = {0xff, 0xff, 0xff, 0xff, 0xff};
        return p;
    }

    static Item netItem(qint64 id, int tcpPort) {
        Item item;
        item.deviceRecord.id = id;
        item.deviceRecord.name = QStringLiteral("Printer %1").arg(id);
        item.deviceRecord.model = QStringLiteral("ML-420T");
        item.deviceRecord.interface = 2;
        item.deviceRecord.ip = QStringLiteral("10.0.0.7");
        item.deviceRecord.port = QString::number(tcpPort);
        return item;
    }

    // Opens the printer in the service and makes it connected and selected.
    QString connect(const Item& item) {
        addRow(item);
        const nlohmann::ordered_json reply =
            await(promise::printerOpen(reconnect::deviceRecordJson(item.deviceRecord)));
        const QString handle = QString::fromStdString(reply.value("printerid", std::string()));
        select(item.deviceRecord.id, handle);
        return handle;
    }
    // Ticked and connected with this handle, as the device list's connect leaves a printer.
    static void select(qint64 id, const QString& handle) {
        device_state::select(id, true);
        device_state::opened(id, handle, QString());
    }
    static void addRow(const Item& item) {
        QList<Item> rows = HttpApi::printerAllList();
        rows.append(item);
        device_state::replaceRows(std::move(rows));
    }

    // Counts received until now (deliveries are queued: the events are run first).
    QList<int> counts() {
        QCoreApplication::processEvents();
        return received;
    }
    void listenToCounts() {
        device_state::onCount(&countListener, [this](int n) { received << n; });
    }

    int requestCount(const std::string& funcname) const { return static_cast<int>(sim.requests(funcname).size()); }

    ProgramDir dir;
    sim::DeviceSimulator sim;
    QStringList toasts;
    QStringList errors;
    QList<int> received;
    QObject countListener;
    std::optional<NoticeLog> notices_;
};

} // namespace molv::test
