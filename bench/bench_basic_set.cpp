// The basic settings page opened with five label printers connected against the in-process
// simulator, made as the settings shell's menu makes it: the longest stall of the UI thread until
// the page is drawn and its opening work is done.
#include "app/authentication/current_user.h"
#include "app/request/http_api.h"
#include "app/request/promise.h"
#include "app/request/reconnect.h"
#include "app/system_setting/basic_set/basic_set.h"
#include "app/system_setting/navigation/system_parameter_navigation.h"
#include "app/tool/device/configured_model_lookup.h"
#include "app/tool/device/system_config.h"
#include "bench/await_task.h"
#include "bench/ui_bench.h"
#include "platform/device_service/device_simulator.h"
#include "platform/engine/settings.h"
#include "platform/ui/navigator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace molv;

namespace {

// Simulated printers and device rows are both built from this count, so they pair up one to one.
constexpr int kConnectedPrinters = 5;

using molv::bench::processFor;
using molv::bench::run;
using molv::bench::StallMeter;

// The printers are opened and the window shown once, before the loop. The reported time covers
// making, pushing and painting the page, while the stall meter also covers the event processing
// after that.
void BM_OpenBasicSettings(benchmark::State& state) {
    HttpApi::resetForTests();
    std::vector<sim::Printer> printers;
    for (int i = 0; i < kConnectedPrinters; ++i) {
        sim::Printer p;
        p.id = "p" + std::to_string(i);
        p.kind = sim::PrinterKind::NetLabel;
        p.ip = "10.0.2.1";
        // The address and port must match those of the device rows below: printer p0 listens on
        // 9100 and belongs to the row with id 1, p4 on 9104 to the row with id 5.
        p.port = 9100 + i;
        p.model = "ML-420T";
        p.dpi = 203;
        printers.push_back(p);
    }
    sim::DeviceSimulator sim(printers, {.maxRecords = 10000});
    // The simulator has to be started before the first request, as start() returns the port that
    // the settings need.
    Settings::instance().setDeviceService(QStringLiteral("127.0.0.1"), sim.start());
    QList<Item> rows;
    for (int i = 0; i < kConnectedPrinters; ++i) {
        Item item;
        item.deviceRecord.id = i + 1;
        item.deviceRecord.name = QStringLiteral("Printer %1").arg(i + 1);
        item.deviceRecord.model = QStringLiteral("ML-420T");
        item.deviceRecord.interface = 2;
        item.deviceRecord.ip = QStringLiteral("10.0.2.1");
        item.deviceRecord.port = QString::number(9100 + i);
        item.status = 1;
        rows << item;
    }
    // The rows go in before select and opened refer to them by id.
    device_state::replaceRows(rows);
    for (const Item& item : rows) {
        const auto reply = run(promise::printerOpen(reconnect::deviceRecordJson(item.deviceRecord)));
        // The object test comes first because value() throws on JSON that is not an object.
        if (!reply.is_object() || reply.value("printerid", "").empty()) {
            state.SkipWithError("a simulated printer did not open");
            return;
        }
        device_state::select(item.deviceRecord.id, true);
        device_state::opened(item.deviceRecord.id, QString::fromStdString(reply.value("printerid", "")), QString());
    }
    device_state::setResolution(QStringLiteral("203"));
    system_config::getBatchPrinterConfig(HttpApi::batchIdsList(), HttpApi::printerAllList());
    Navigator nav;
    nav.resize(1280, 720);
    nav.show();
    double stallMs = 0;
    for (auto _ : state) {
        // Lets the events left from showing the window or from the last page run out, so that they
        // do not count as a stall of this page.
        processFor(50);
        StallMeter meter;
        QElapsedTimer clock;
        clock.start();
        // As the shell's menu makes it: the page of its key, pushed over the window.
        QWidget* page = SystemParameterNavigation::makePage(QStringLiteral("basicSet"));
        nav.push(page, false);
        // Paints at once instead of waiting for the event loop, which puts the first drawing
        // inside the measured time.
        page->repaint();
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        // What the page starts on opening (its reads of the printers) runs on meanwhile.
        processFor(500);
        // Read only after the 500 ms above, so a stall in the page's follow-up work counts too.
        stallMs = meter.widestMs();
        if (!qobject_cast<BasicSet*>(page)) {
            state.SkipWithError("the basic settings page was not made");
            return;
        }
        nav.pop();
        processFor(20);
    }
    state.counters["longest_stall_ms"] = stallMs;
    sim.stop();
    HttpApi::resetForTests();
}
// Manual time makes the figure the one given to SetIterationTime. Each of the three repetitions
// runs the whole function again, setup included.
BENCHMARK(BM_OpenBasicSettings)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Must happen before QApplication is constructed, which picks its platform plugin then. A
    // value set from outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString bin = QCoreApplication::applicationDirPath();
    // The temporary directory becomes the program directory, with links to the real data and
    // configuration folders. It must be complete before initSystemConfig runs.
    QFile::link(bin + QStringLiteral("/data"), dir.filePath(QStringLiteral("data")));
    QFile::link(bin + QStringLiteral("/configAll"), dir.filePath(QStringLiteral("configAll")));
    bench::useProgramDir(dir);
    system_config::initSystemConfig();
    ConfiguredModelLookup::install();
    User user;
    user.id = 1;
    user.userName = QStringLiteral("bench");
    user.type = 1;
    user.addDelFlag = 1;
    user.editFlag = 1;
    // The user is in place before a benchmark opens the page.
    CurrentUser::set(user);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
