// One read of the label model's 17-field basic settings into the form on screen, against the
// in-process device-service simulator, compared with building the same form once: the read shows
// each value in its editor, so it costs about its exchanges with the printer, not a build per field.
#include "app/request/http_api.h"
#include "app/request/promise.h"
#include "app/request/reconnect.h"
#include "app/widgets/dynamic_form/dynamic_form_screen.h"
#include "app/widgets/toast.h"
#include "bench/await_task.h"
#include "bench/paired.h"
#include "platform/device_service/device_simulator.h"
#include "platform/engine/settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <optional>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

constexpr int kRounds = 7; // reads and builds in turns, the ratio taken per pair

using molv::bench::run;

QList<molv::FormFieldModel> basicFields() {
    QFile f(QStringLiteral(MOLV_SOURCE_DIR "/assets/config/models/label_printers.json"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const Json models = Json::parse(f.readAll().toStdString(), nullptr, false);
    const Json list = models.is_object() ? models.value("ModelList", Json::array()) : Json::array();
    if (!list.is_array() || list.empty() || !list[0].is_object()) return {};
    const Json basic = list[0].value("BasicSettingConfig", Json::object());
    const Json fields = basic.is_object() ? basic.value("BasicSettingList", Json::array()) : Json::array();
    return molv::dynamic_form::parseForm(QString::fromStdString(fields.dump()), QStringLiteral("en_US"));
}

void BM_FormReadVersusBuild(benchmark::State& state) {
    molv::HttpApi::resetForTests();
    molv::sim::Printer p;
    p.id = "p1";
    p.kind = molv::sim::PrinterKind::NetLabel;
    p.name = "Printer p1";
    p.sn = "SN-p1";
    p.ip = "10.0.0.7";
    p.port = 9101;
    p.model = "ML-420T";
    p.dpi = 203;
    molv::sim::DeviceSimulator sim({p}, {.maxRecords = 1000});
    auto& settings = molv::Settings::instance();
    settings.setDeviceService(QStringLiteral("127.0.0.1"), sim.start());
    // The re-open's pause is a wait of the printer's, not work of the form.
    settings.setTimeoutMs(QLatin1String(molv::reconnect::kReopenPause), 0);
    molv::setToastHandler([](const QString&) {});

    molv::Item item;
    item.deviceRecord.id = 1;
    item.deviceRecord.name = QStringLiteral("Printer 1");
    item.deviceRecord.model = QStringLiteral("ML-420T");
    item.deviceRecord.interface = 2;
    item.deviceRecord.ip = QStringLiteral("10.0.0.7");
    item.deviceRecord.port = QStringLiteral("9101");
    molv::device_state::replaceRows({item});
    const Json reply = run(molv::promise::printerOpen(molv::reconnect::deviceRecordJson(item.deviceRecord)));
    molv::device_state::select(1, true);
    molv::device_state::opened(1, QString::fromStdString(reply.value("printerid", std::string())), QString());
    molv::device_state::setResolution(QStringLiteral("203"));

    const QList<molv::FormFieldModel> fields = basicFields();
    if (fields.size() != 17) {
        state.SkipWithError("the sample model's basic settings are not the 17 fields expected");
        return;
    }
    auto data = std::make_shared<molv::FormData>();
    molv::DynamicFormScreenState form(fields, data);
    QWidget window;
    window.resize(1280, 720);
    window.show();
    const auto draw = [&window, &form] {
        molv::DynamicFormScreenOptions o;
        o.state = &form;
        o.perItemButtons = true;
        auto* screen = new molv::DynamicFormScreen(o, &window);
        screen->show();
        QCoreApplication::processEvents();
        return screen;
    };
    // A first read shows the rows its values bind (the buzzer's, the gap's): the rows the read and
    // the build below have alike.
    std::unique_ptr<molv::DynamicFormScreen> shown(draw());
    run(form.readData());
    QCoreApplication::processEvents();
    int rebuilds = 0;
    QObject::connect(shown.get(), &molv::DynamicFormScreen::rebuilt, [&rebuilds] { ++rebuilds; });

    // The field the changing key shows.
    QString darkness;
    for (const molv::FormFieldModel& field : fields)
        if (field.source.value("KeyID", 0) == 101) darkness = field.key;
    molv::bench::Pairs pairs;
    std::unique_ptr<molv::DynamicFormScreen> built;
    for (auto _ : state) {
        for (int i = 0; i < kRounds; ++i) {
            // Another value each time, so that the editors have something to show.
            sim.updatePrinter("p1", [i](molv::sim::Printer& printer) {
                printer.keys[{1, 101}] = {static_cast<std::uint8_t>(1 + i)};
            });
            const bool ok = pairs.run(
                [&] {
                    run(form.readData());
                    QCoreApplication::processEvents();
                    const Json shown = form.formData().value(darkness);
                    return shown == Json(1 + i) || shown == Json(std::to_string(1 + i));
                },
                [&] {
                    built.reset(draw());
                    return built != nullptr;
                });
            built.reset();
            QCoreApplication::processEvents();
            if (!ok) {
                state.SkipWithError("the read did not show the printer's value");
                break;
            }
        }
        state.SetIterationTime(pairs.measured());
    }
    pairs.report(state, "ratio", "read_ms", "build_ms", 1e3);
    state.counters["rebuilds_per_read"] = double(rebuilds) / kRounds;
    shown.reset();
    sim.stop();
}
BENCHMARK(BM_FormReadVersusBuild)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
