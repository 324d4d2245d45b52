// A fleet of 5,000 printers in 50 groups on the SQLite store: the device list's load to a shown
// table, the longest stall of the UI thread while it fills and scrolls, select-all of every row, and
// a status refresh of 1,000 connected printers against the simulator with a fixed latency per
// command, against its ideal (ceil(1000 / 5) rounds of one status command).
#include "app/authentication/current_user.h"
#include "app/isolate/check_status.h"
#include "app/orm/creat_prisma.h"
#include "app/orm/orm_migrate.h"
#include "app/request/async_task.h"
#include "app/request/http_api.h"
#include "app/request/promise.h"
#include "app/request/reconnect.h"
#include "app/src/generated/prisma/app_prisma_client.h"
#include "app/system_setting/device_list/device_list.h"
#include "app/system_setting/device_list/device_list_state.h"
#include "app/system_setting/device_list/group_able_data_table.h"
#include "app/tool/log_utils.h"
#include "app/widgets/toast.h"
#include "bench/await_task.h"
#include "platform/device_service/device_simulator.h"
#include "platform/engine/settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <memory>

using namespace molv;

namespace {

constexpr int kGroups = 50;
constexpr int kPrinters = 5000;
constexpr int kConnected = 1000;
constexpr int kLatencyMs = 20;

QTemporaryDir* folder = nullptr;

using molv::bench::run;

// The longest gap between the ticks of a 1 ms timer on the UI thread while it runs.
class StallMeter {
public:
    StallMeter() {
        ticker_.setInterval(1);
        QObject::connect(&ticker_, &QTimer::timeout, [this] {
            widest_ = std::max(widest_, sinceTick_.nsecsElapsed());
            sinceTick_.restart();
        });
        sinceTick_.start();
        ticker_.start();
    }
    double widestMs() {
        widest_ = std::max(widest_, sinceTick_.nsecsElapsed());
        return widest_ / 1e6;
    }

private:
    QTimer ticker_;
    QElapsedTimer sinceTick_;
    qint64 widest_ = 0;
};

// A new device list page, shown, once its table has every row (nullptr after 60 s, with the error).
std::unique_ptr<DeviceList> shownPage(benchmark::State& state) {
    auto page = std::make_unique<DeviceList>();
    page->resize(1280, 720);
    page->show();
    QElapsedTimer clock;
    clock.start();
    while (page->table()->model()->rowCount() < kGroups + kPrinters) {
        if (clock.elapsed() > 60000) {
            state.SkipWithError("the table did not show every row");
            return nullptr;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return page;
}

void processFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

// 50 groups of 100 printers each, the first `kConnected` of them network printers at the
// simulator's ports; a user who sees every group.
void prepareStore() {
    auto client = std::make_shared<AppPrismaClient>(PrismaProvider::sqlite, QString(),
                                                    Datasources{QStringLiteral("file:") + folder->filePath("orm.db")});
    DataBaseInfo::setPrisma(client);
    Settings::instance().setInitialAdminPassword(QStringLiteral("bench-admin-pw"));
    QCoro::waitFor(client->connect());
    QCoro::waitFor(orm_migrate_sqlite::ormDatabaseMigrateSqlite(client));

    sqlite3* db = nullptr;
    sqlite3_open(folder->filePath("orm.db").toUtf8().constData(), &db);
    sqlite3_exec(db, "BEGIN; DELETE FROM tb_group; DELETE FROM tb_device;", nullptr, nullptr, nullptr);
    for (int g = 1; g <= kGroups; ++g) {
        const std::string sql = "INSERT INTO tb_group (id, name, type) VALUES (" + std::to_string(g) + ", 'Line " +
                                std::to_string(g) + "', 0)";
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    for (int i = 0; i < kPrinters; ++i) {
        const std::string sql =
            "INSERT INTO tb_device (id, group_id, name, model, interface, sn, version, ip, port) VALUES (" +
            std::to_string(i + 1) + ", " + std::to_string(i / (kPrinters / kGroups) + 1) + ", 'Printer " +
            std::to_string(i + 1) + "', 'ML-420T', 2, 'SN-" + std::to_string(i) + "', 'V2.1.4', '10.0.1.1', '" +
            std::to_string(10000 + i) + "')";
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    char* error = nullptr;
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, &error) != SQLITE_OK) std::fprintf(stderr, "store: %s\n", error);
    sqlite3_free(error);
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM tb_device", -1, &count, nullptr);
    if (sqlite3_step(count) == SQLITE_ROW) std::fprintf(stderr, "store: %d printers\n", sqlite3_column_int(count, 0));
    sqlite3_finalize(count);
    sqlite3_close(db);

    User user;
    user.id = 1;
    user.userName = QStringLiteral("bench");
    user.type = 1;
    user.addDelFlag = 1;
    QStringList groups;
    for (int g = 1; g <= kGroups; ++g) groups << QString::number(g);
    user.groupIds = groups.join(u',');
    CurrentUser::set(user);
}

// From a new page to its table drawn with every row, then a scroll from top to bottom and back in
// steps, each drawn.
void BM_DeviceListLoadAndScroll(benchmark::State& state) {
    DeviceListState& list = DeviceListState::instance();
    double loadMs = 0, stallMs = 0;
    int rows = 0;
    for (auto _ : state) {
        list.reset();
        StallMeter meter;
        QElapsedTimer clock;
        clock.start();
        const auto page = shownPage(state);
        if (!page) return;
        GroupAbleDataTable* table = page->table();
        table->viewport()->repaint();
        loadMs = clock.nsecsElapsed() / 1e6;
        state.SetIterationTime(loadMs / 1000.0);
        rows = table->model()->rowCount();
        QScrollBar* bar = table->verticalScrollBar();
        for (int step = 0; step <= 40; ++step) {
            bar->setValue(bar->maximum() * (step <= 20 ? step : 40 - step) / 20);
            processFor(5);
        }
        stallMs = meter.widestMs();
    }
    state.counters["load_ms"] = loadMs;
    state.counters["longest_stall_ms"] = stallMs;
    state.counters["rows"] = rows;
}
BENCHMARK(BM_DeviceListLoadAndScroll)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

// The select-all box ticked on the shown page, to the table drawn again; and cleared.
void BM_SelectAll(benchmark::State& state) {
    DeviceListState& list = DeviceListState::instance();
    list.reset();
    const auto page = shownPage(state);
    if (!page) return;
    GroupAbleDataTable* table = page->table();
    processFor(20);
    double tickMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        list.tickAll(true);
        table->viewport()->repaint();
        tickMs = clock.nsecsElapsed() / 1e6;
        state.SetIterationTime(tickMs / 1000.0);
        if (list.selectedIds().size() != kPrinters) state.SkipWithError("not every row ticked");
        list.tickAll(false);
        processFor(5);
    }
    state.counters["select_all_ms"] = tickMs;
}
BENCHMARK(BM_SelectAll)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

// The status check of the connected printers of the batch, as a refresh runs it.
void BM_StatusRefresh(benchmark::State& state) {
    HttpApi::resetForTests();
    std::vector<sim::Printer> printers;
    for (int i = 0; i < kConnected; ++i) {
        sim::Printer p;
        p.id = "p" + std::to_string(i);
        p.kind = sim::PrinterKind::NetLabel;
        p.ip = "10.0.1.1";
        p.port = 10000 + i;
        // A printer always has a status to report (a normal one); with none it answers code 0 and
        // no data, which the check rightly takes for a printer that did not answer.
        p.status = {0xff, 0xff, 0xff, 0x00, 0x00};
        printers.push_back(p);
    }
    sim::DeviceSimulator sim(printers, {.maxRecords = 10000});
    Settings::instance().setDeviceService(QStringLiteral("127.0.0.1"), sim.start());
    for (int i = 0; i < kConnected; ++i) {
        TbDevice row;
        row.id = i + 1;
        row.name = QStringLiteral("Printer %1").arg(i + 1);
        row.interface = 2;
        row.ip = QStringLiteral("10.0.1.1");
        row.port = QString::number(10000 + i);
        const auto reply = run(promise::printerOpen(reconnect::deviceRecordJson(row)));
        if (!reply.is_object() || reply.value("printerid", "").empty()) {
            state.SkipWithError("a simulated printer did not open");
            return;
        }
        HttpApi::printerIdMap().insert(row.id, QString::fromStdString(reply.value("printerid", "")));
        HttpApi::connectIdsList().append(row.id);
        HttpApi::batchIdsList().append(row.id);
    }
    sim.addFault({.kind = sim::Fault::Kind::Delay, .delayMs = kLatencyMs});

    const double idealMs = std::ceil(kConnected / double(asyncTask::kMaxInFlight)) * kLatencyMs;
    double ratio = 0, stallMs = 0, dropped = 0;
    for (auto _ : state) {
        StallMeter meter;
        QElapsedTimer clock;
        clock.start();
        QCoro::waitFor(check_status::openIsolate());
        const double measuredMs = clock.nsecsElapsed() / 1e6;
        state.SetIterationTime(measuredMs / 1000.0);
        ratio = measuredMs / idealMs;
        stallMs = meter.widestMs();
        dropped = kConnected - double(HttpApi::connectIdsList().size());
        // A faster refresh that dropped printers is no figure.
        if (dropped != 0) {
            state.SkipWithError("the refresh dropped printers that answered");
            break;
        }
    }
    state.counters["ideal_ms"] = idealMs;
    state.counters["ratio"] = ratio;
    state.counters["longest_stall_ms"] = stallMs;
    // Printers whose status could not be read are closed and leave the lists, as a refresh does.
    state.counters["dropped"] = dropped;
    sim.stop();
}
BENCHMARK(BM_StatusRefresh)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    folder = &dir;
    const QString bin = QCoreApplication::applicationDirPath();
    QFile::link(bin + QStringLiteral("/data"), dir.filePath(QStringLiteral("data")));
    QFile::link(bin + QStringLiteral("/query-engine-windows.exe"),
                dir.filePath(QStringLiteral("query-engine-windows.exe")));
    Settings::instance().setProgramDir(dir.path());
    Settings::instance().setPreferencesFile(dir.filePath(QStringLiteral("preferences.ini")));
    LogUtils::init();
    setToastHandler([](const QString&) {});
    prepareStore();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DataBaseInfo::setPrisma(nullptr);
    return 0;
}
