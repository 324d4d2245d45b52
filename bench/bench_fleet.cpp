// Fleets of 5,000, 20,000 and 50,000 printers in groups of 100 on the SQLite store: the device list's load
// to a shown table, the longest stall of the UI thread while it fills and scrolls, select-all of
// every row; the connect of 1,000 ticked printers from the shown page against the simulator, its
// longest stall of the UI thread with its result dialog, and its time against the ideal of the
// simulator's latency; and a status refresh of 1,000 connected printers against the
// simulator with a fixed latency per command, against its ideal (ceil(1000 / 5) rounds of one
// status command).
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
#include "app/system_setting/navigation/console_session.h"
#include "app/system_setting/navigation/system_parameter_navigation.h"
#include "app/tool/device/configured_model_lookup.h"
#include "app/tool/device/data_converter.h"
#include "app/tool/device/system_config.h"
#include "app/tool/log_utils.h"
#include "app/widgets/controls/info_list.h"
#include "app/widgets/toast.h"
#include "bench/await_task.h"
#include "bench/ui_bench.h"
#include "platform/device_service/device_simulator.h"
#include "platform/engine/settings.h"
#include "platform/ui/navigator.h"

#include <QApplication>
#include <QDir>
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

constexpr int kGroupSize = 100;
constexpr int kPrinters = 5000;
constexpr int kLargeFleet = 20000;
constexpr int kLargestFleet = 50000;
constexpr int kConnected = 1000;
constexpr int kLatencyMs = 20;

QTemporaryDir* folder = nullptr;

using molv::bench::run;

using molv::bench::StallMeter;

// A store of `printers` in groups of 100 and a user who sees every group.
struct Fleet {
    int printers = 0;
    std::shared_ptr<AppPrismaClient> client;
    int groups() const { return printers / kGroupSize; }
    int rows() const { return groups() + printers; }
};
Fleet fleet;
Fleet largeFleet;
Fleet largestFleet;

void useFleet(const Fleet& f) {
    DataBaseInfo::setPrisma(f.client);
    User user;
    user.id = 1;
    user.userName = QStringLiteral("bench");
    user.type = 1;
    user.addDelFlag = 1;
    QStringList groups;
    for (int g = 1; g <= f.groups(); ++g) groups << QString::number(g);
    user.groupIds = groups.join(u',');
    CurrentUser::set(user);
}

// A new device list page, shown, once its table has every row of the fleet in use (nullptr after
// 60 s, with the error).
std::unique_ptr<DeviceList> shownPage(benchmark::State& state, const Fleet& f) {
    auto page = std::make_unique<DeviceList>();
    page->resize(1280, 720);
    page->show();
    QElapsedTimer clock;
    clock.start();
    while (page->table()->model()->rowCount() < f.rows()) {
        if (clock.elapsed() > 60000) {
            state.SkipWithError("the table did not show every row");
            return nullptr;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return page;
}

using molv::bench::processFor;

// Groups of 100 printers each, the first `kConnected` of them network printers at the
// simulator's ports, in a store file of their own.
Fleet prepareStore(const QString& file, int printers) {
    Fleet f{printers, std::make_shared<AppPrismaClient>(PrismaProvider::sqlite, QString(),
                                                        Datasources{QStringLiteral("file:") + folder->filePath(file)})};
    Settings::instance().setInitialAdminPassword(QStringLiteral("bench-admin-pw"));
    QCoro::waitFor(f.client->connect());
    QCoro::waitFor(orm_migrate_sqlite::ormDatabaseMigrateSqlite(f.client));

    sqlite3* db = nullptr;
    sqlite3_open(folder->filePath(file).toUtf8().constData(), &db);
    sqlite3_exec(db, "BEGIN; DELETE FROM tb_group; DELETE FROM tb_device;", nullptr, nullptr, nullptr);
    for (int g = 1; g <= f.groups(); ++g) {
        const std::string sql = "INSERT INTO tb_group (id, name, type) VALUES (" + std::to_string(g) + ", 'Line " +
                                std::to_string(g) + "', 0)";
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    for (int i = 0; i < printers; ++i) {
        const std::string sql =
            "INSERT INTO tb_device (id, group_id, name, model, interface, sn, version, ip, port) VALUES (" +
            std::to_string(i + 1) + ", " + std::to_string(i / kGroupSize + 1) + ", 'Printer " + std::to_string(i + 1) +
            "', 'ML-420T', 2, 'SN-" + std::to_string(i) + "', 'V2.1.4', '10.0.1.1', '" + std::to_string(10000 + i) +
            "')";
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
    return f;
}

// The first `kConnected` printers of the fleet as the simulator's network printers, each with a
// status to report (a normal one); with none it answers code 0 and no data, which the readers
// rightly take for a printer that did not answer.
std::vector<sim::Printer> simulatedPrinters() {
    std::vector<sim::Printer> printers;
    for (int i = 0; i < kConnected; ++i) {
        sim::Printer p;
        p.id = "p" + std::to_string(i);
        p.kind = sim::PrinterKind::NetLabel;
        p.ip = "10.0.1.1";
        p.port = 10000 + i;
        p.model = "ML-420T";
        p.firmware = "V2.1.4";
        p.status = {0xff, 0xff, 0xff, 0x00, 0x00};
        printers.push_back(p);
    }
    return printers;
}

// From a new page to its table drawn with every row, then a scroll from top to bottom and back in
// steps, each drawn.
void BM_DeviceListLoadAndScroll(benchmark::State& state) {
    const Fleet& f = state.range(0) == kLargestFleet ? largestFleet
                     : state.range(0) == kLargeFleet ? largeFleet
                                                     : fleet;
    useFleet(f);
    DeviceListState& list = ConsoleSession::current().deviceList();
    double loadMs = 0, stallMs = 0;
    int rows = 0;
    for (auto _ : state) {
        list.reset();
        StallMeter meter;
        QElapsedTimer clock;
        clock.start();
        const auto page = shownPage(state, f);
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
BENCHMARK(BM_DeviceListLoadAndScroll)
    ->Arg(kPrinters)
    ->Arg(kLargeFleet)
    ->Arg(kLargestFleet)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

// The select-all box ticked on the shown page, to the table drawn again; and cleared.
void BM_SelectAll(benchmark::State& state) {
    useFleet(fleet);
    DeviceListState& list = ConsoleSession::current().deviceList();
    list.reset();
    const auto page = shownPage(state, fleet);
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

// The first 1,000 printers ticked on the shown page of the settings shell and connected, as its
// button does, to the result dialog on screen over the page drawn with them connected. The
// simulator answers each command after a fixed latency and holds every connection at once, so the
// ideal is one printer's chain of commands at that latency (the printers open side by side).
void BM_Connect(benchmark::State& state) {
    useFleet(fleet);
    sim::DeviceSimulator sim(simulatedPrinters(), {.threads = kConnected + 16, .maxRecords = 100000});
    Settings::instance().setDeviceService(QStringLiteral("127.0.0.1"), sim.start());
    sim.addFault({.kind = sim::Fault::Kind::Delay, .delayMs = kLatencyMs});
    DeviceListState& list = ConsoleSession::current().deviceList();
    Navigator nav;
    nav.resize(1280, 720);
    nav.show();
    double stallMs = 0, ratio = 0, idealMs = 0;
    for (auto _ : state) {
        HttpApi::resetForTests();
        list.reset();
        // Ticked before the page is shown: each tick's count notice would reload a shown page.
        run(list.getDeviceList());
        for (int i = 0; i < kConnected; ++i) list.tick(i + 1, true);
        auto* shell = new SystemParameterNavigation;
        nav.push(shell, false);
        auto* page = qobject_cast<DeviceList*>(shell->pageArea()->pageWidget(0));
        QElapsedTimer shown;
        shown.start();
        while (page && page->table()->model()->rowCount() < fleet.rows() && shown.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!page || page->table()->model()->rowCount() < fleet.rows()) {
            state.SkipWithError("the device list did not show every row");
            return;
        }
        processFor(20);
        sim.clearRequests();
        StallMeter meter;
        QElapsedTimer clock;
        clock.start();
        run(list.connectDevice());
        // The connect's end shows its result dialog; its count notice reloads the page.
        while (nav.dialogCount() == 0 && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QWidget* dialog = nav.topDialog();
        if (dialog) dialog->repaint();
        page->table()->viewport()->repaint();
        const double measuredMs = clock.nsecsElapsed() / 1e6;
        processFor(50);
        state.SetIterationTime(measuredMs / 1000.0);
        stallMs = meter.widestMs();
        idealMs = double(sim.requests().size()) / kConnected * kLatencyMs;
        ratio = measuredMs / idealMs;
        const auto* model = page->table()->tableModel();
        int shownConnected = 0;
        for (int r = 0; r < model->rowCount(); ++r)
            if (const Item* item = model->itemAt(r); item && item->status == 1) ++shownConnected;
        const auto* results = dialog ? dialog->findChild<InfoList*>() : nullptr;
        if (HttpApi::connectIdsList().size() != kConnected || !results || results->items().size() != kConnected ||
            shownConnected != kConnected) {
            std::fprintf(stderr, "connect: %s; %d connected, %d results shown, %d shown connected\n",
                         list.results().isEmpty() ? "" : qPrintable(list.results().first().msg),
                         int(HttpApi::connectIdsList().size()), results ? int(results->items().size()) : -1,
                         shownConnected);
            state.SkipWithError("not every ticked printer was connected and shown so, with its result");
            return;
        }
        nav.closeDialog(dialog);
        processFor(20);
        run(list.closeDevice());
        nav.closeDialog(nav.topDialog());
        nav.pop();
        processFor(20);
    }
    state.counters["longest_stall_ms"] = stallMs;
    state.counters["ideal_ms"] = idealMs;
    state.counters["ratio"] = ratio;
    sim.stop();
    HttpApi::resetForTests();
    list.reset();
}
BENCHMARK(BM_Connect)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

// A connect of five printers started while the start-up still reads 10,000 model documents on its
// worker: the longest stall of the UI thread until the connect ends, and the read's time.
void BM_ConnectDuringModelLoad(benchmark::State& state) {
    constexpr int kDocuments = 10000;
    constexpr int kTicked = 5;
    QTemporaryDir models;
    const QString shipped = QCoreApplication::applicationDirPath() + QStringLiteral("/configAll/");
    QDir(models.path()).mkpath(QStringLiteral("configAll"));
    QFile::link(QCoreApplication::applicationDirPath() + QStringLiteral("/data"),
                models.filePath(QStringLiteral("data")));
    QFile::copy(shipped + QStringLiteral("label_printers.dll"),
                models.filePath(QStringLiteral("configAll/label_printers.dll")));
    QFile source(shipped + QStringLiteral("label_printers.dll"));
    const auto document =
        source.open(QIODevice::ReadOnly)
            ? nlohmann::ordered_json::parse(QByteArray::fromBase64(source.readAll()).toStdString(), nullptr, false)
            : nlohmann::ordered_json();
    if (!document.is_object() || !document.contains("ModelList") || document["ModelList"].empty()) {
        state.SkipWithError("cannot read the shipped label printer document");
        return;
    }
    for (int i = 0; i < kDocuments; ++i) {
        nlohmann::ordered_json copy = document;
        nlohmann::ordered_json model = document["ModelList"][0];
        model["ModelName"] = model["ModelName"].get<std::string>() + "-" + std::to_string(i);
        copy["ModelList"] = nlohmann::ordered_json::array({std::move(model)});
        QFile out(models.filePath(QStringLiteral("configAll/model_%1.dll").arg(i, 5, 10, QLatin1Char('0'))));
        if (!out.open(QIODevice::WriteOnly) || out.write(QByteArray::fromStdString(copy.dump()).toBase64()) <= 0) {
            state.SkipWithError("cannot write the model documents");
            return;
        }
    }
    useFleet(fleet);
    sim::DeviceSimulator sim(simulatedPrinters(), {.maxRecords = 10000});
    Settings::instance().setDeviceService(QStringLiteral("127.0.0.1"), sim.start());
    DeviceListState& list = ConsoleSession::current().deviceList();
    double stallMs = 0, loadMs = 0, connectMs = 0;
    for (auto _ : state) {
        HttpApi::resetForTests();
        list.reset();
        run(list.getDeviceList());
        for (int i = 0; i < kTicked; ++i) list.tick(i + 1, true);
        const auto page = shownPage(state, fleet);
        if (!page) return;
        processFor(20);
        Settings::instance().setProgramDir(models.path());
        DataConverter::instance().resetForTests();
        system_config::resetForTests();
        bool loaded = false;
        QObject context;
        StallMeter meter;
        QElapsedTimer clock;
        clock.start();
        system_config::initSystemConfigInBackground();
        system_config::whenLoaded(&context, [&loaded, &loadMs, &clock] {
            loaded = true;
            loadMs = clock.nsecsElapsed() / 1e6;
        });
        const bool startedDuringLoad = !loaded;
        run(list.connectDevice());
        connectMs = clock.nsecsElapsed() / 1e6;
        while (!loaded && clock.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        processFor(50);
        stallMs = meter.widestMs();
        state.SetIterationTime(connectMs / 1000.0);
        Settings::instance().setProgramDir(folder->path());
        if (!startedDuringLoad || !loaded || HttpApi::connectIdsList().size() != kTicked) {
            state.SkipWithError("the connect did not run during the load, or did not connect every printer");
            return;
        }
        list.clearResults();
        run(list.closeDevice());
        list.clearResults();
    }
    DataConverter::instance().resetForTests();
    system_config::resetForTests();
    system_config::initSystemConfig();
    state.counters["longest_stall_ms"] = stallMs;
    state.counters["load_ms"] = loadMs;
    state.counters["connect_ms"] = connectMs;
    sim.stop();
    HttpApi::resetForTests();
    list.reset();
}
BENCHMARK(BM_ConnectDuringModelLoad)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

// The status check of the connected printers of the batch, as a refresh runs it.
void BM_StatusRefresh(benchmark::State& state) {
    HttpApi::resetForTests();
    sim::DeviceSimulator sim(simulatedPrinters(), {.maxRecords = 10000});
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
        device_state::select(row.id, true);
        device_state::opened(row.id, QString::fromStdString(reply.value("printerid", "")), QString());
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
    bench::useProgramDir(dir);
    QFile::link(bin + QStringLiteral("/configAll"), dir.filePath(QStringLiteral("configAll")));
    system_config::initSystemConfig();
    ConfiguredModelLookup::install();
    fleet = prepareStore(QStringLiteral("orm.db"), kPrinters);
    largeFleet = prepareStore(QStringLiteral("orm-large.db"), kLargeFleet);
    largestFleet = prepareStore(QStringLiteral("orm-largest.db"), kLargestFleet);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DataBaseInfo::setPrisma(nullptr);
    fleet.client.reset();
    largeFleet.client.reset();
    largestFleet.client.reset();
    return 0;
}
