// A re-open batch over 100 simulated printers with a fixed latency per command: measured time
// against the ideal (ceil(100 / 5) rounds of the task's own commands and its pause), and the
// longest stall of the UI thread's event loop while the batch runs.
#include "app/request/async_task.h"
#include "app/request/http_api.h"
#include "app/request/promise.h"
#include "app/request/reconnect.h"
#include "app/widgets/toast.h"
#include "bench/await_task.h"
#include "platform/device_service/device_simulator.h"
#include "platform/engine/settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

constexpr int kPrinters = 100;
constexpr int kLatencyMs = 20;
constexpr int kCommandsPerTask = 3; // close, open, delay setting
// Taken from the reconnect code, so the ideal time follows a change of the pause there.
constexpr int kPauseMs = molv::reconnect::kReopenPauseMs;

using molv::bench::run;

// The row for simulated printer i; its address and port must equal the ones set in BM_ReopenBatch.
// Item 0 has id 1 and port 10000, item 99 has id 100 and port 10099.
molv::Item item(int i) {
    molv::Item item;
    item.deviceRecord.id = i + 1;
    item.deviceRecord.name = QStringLiteral("Printer %1").arg(i + 1);
    item.deviceRecord.interface = 2;
    item.deviceRecord.ip = QStringLiteral("10.0.1.1");
    item.deviceRecord.port = QString::number(10000 + i);
    return item;
}

// Opens the printers without delay first, then times one reconnect of them all against the slowed
// simulator.
void BM_ReopenBatch(benchmark::State& state) {
    molv::HttpApi::resetForTests();
    std::vector<molv::sim::Printer> printers;
    for (int i = 0; i < kPrinters; ++i) {
        molv::sim::Printer p;
        p.id = "p" + std::to_string(i);
        p.kind = molv::sim::PrinterKind::NetLabel;
        p.ip = "10.0.1.1";
        p.port = 10000 + i;
        printers.push_back(p);
    }
    molv::sim::DeviceSimulator sim(printers, {.maxRecords = 1000});
    molv::Settings::instance().setDeviceService(QStringLiteral("127.0.0.1"), sim.start());
    // A handler that does nothing swallows the toasts; without one they would be printed, as this
    // program has no window.
    molv::setToastHandler([](const QString&) {});

    QList<molv::Item> rows;
    for (int i = 0; i < kPrinters; ++i) rows.append(item(i));
    molv::device_state::replaceRows(rows);
    for (const molv::Item& it : std::as_const(rows)) {
        const auto reply = run(molv::promise::printerOpen(molv::reconnect::deviceRecordJson(it.deviceRecord)));
        // The object test guards value(), which throws on other JSON types.
        if (!reply.is_object() || reply.value("printerid", "").empty()) {
            state.SkipWithError("a simulated printer did not open");
            return;
        }
        molv::device_state::select(it.deviceRecord.id, true);
        molv::device_state::opened(it.deviceRecord.id, QString::fromStdString(reply.value("printerid", "")), QString());
    }
    // Added only after the opening loop, so that the setup does not pay the latency.
    sim.addFault({.kind = molv::sim::Fault::Kind::Delay, .delayMs = kLatencyMs});

    // Dividing as double lets a partly filled round count as a whole one. With five tasks in
    // flight, 100 printers take 20 rounds, each of 3 * 20 = 60 ms of commands plus the pause; 101
    // printers would take 21.
    const double rounds = std::ceil(kPrinters / double(molv::asyncTask::kMaxInFlight));
    const double idealMs = rounds * (kCommandsPerTask * kLatencyMs + kPauseMs);
    double ratio = 0, stallMs = 0, okCount = 0;
    for (auto _ : state) {
        // A 1 ms ticker on the UI thread: the widest gap between its ticks is the longest stall.
        QElapsedTimer sinceTick;
        qint64 widest = 0;
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            // The ticker can fire only when the event loop has control, so a blocked thread shows
            // up as a wide gap. The normal interval of about 1 ms is part of the figure.
            widest = std::max(widest, sinceTick.nsecsElapsed());
            sinceTick.restart();
        });
        QElapsedTimer clock;
        clock.start();
        // Started before the ticker, so the first gap is counted from the start of the batch.
        sinceTick.start();
        ticker.start();
        // run spins an event loop on this thread until the batch ends, which is what lets the
        // ticker fire meanwhile.
        const auto results = run(molv::reconnect::reconnect());
        const double measuredMs = clock.nsecsElapsed() / 1e6;
        ticker.stop();
        // The library expects seconds, whereas the ratio below compares milliseconds; a ratio of 1
        // means the batch took exactly the ideal time.
        state.SetIterationTime(measuredMs / 1000.0);
        ratio = measuredMs / idealMs;
        stallMs = widest / 1e6;
        okCount = 0;
        for (const auto& r : results) okCount += r.ok ? 1 : 0;
        // A faster batch that dropped printers is no figure.
        if (results.size() != kPrinters || okCount != kPrinters) {
            state.SkipWithError("the batch did not re-open every printer");
            break;
        }
    }
    state.counters["ideal_ms"] = idealMs;
    state.counters["ratio"] = ratio;
    state.counters["longest_stall_ms"] = stallMs;
    state.counters["reopened"] = okCount;
    sim.stop();
}
// One batch per repetition, as each repetition resets the state and opens the printers anew.
// Manual time keeps that setup out of the result.
BENCHMARK(BM_ReopenBatch)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // No widgets are made here, so the core application is enough; the timers and event loops need
    // it to exist first.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
