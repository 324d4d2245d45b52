// Start-up of the console as the operator starts it: the runner (molv_console) loads data/app.so
// and shows the login page. Each run starts the built runner on a program folder of its own, with
// the login page probe (login_page_probe) preloaded, and is timed to when the probe says the login
// page's first frame is on screen and to when the page is complete (its background drawn, the
// start-up's workers done); a run that ends on anything else fails the benchmark. Each figure is the
// median of per-pair ratios, the two programs started one after the other (A, B, A, B ...):
// - the runner against a bare Qt program that shows one window (bench_bare_window, Qt alone), up to
//   its first frame, found the same way;
// - the runner on a generated configuration of 2,000 models against the runner on the shipped one,
//   with the peak resident memory of the first (start-up's workers included).
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

constexpr int kPairs = 9;
constexpr int kGeneratedModels = 2000;
constexpr int kChildLimitMs = 60000;

struct ChildRun {
    double shownMs = 0; // 0: the child never said that it was shown
    double completeMs = 0; // 0: the child never said that it was complete
    long peakKiB = -1;
    QString failure;
};

// Starts a program and times it from the start until it prints `shownLine`, and until it prints
// `completeLine` (a program without one is complete when shown).
ChildRun runChild(const QString& program, const QProcessEnvironment& env, const QByteArray& shownLine,
                  const QByteArray& completeLine = {}) {
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    child.start(program, {});
    ChildRun run;
    QByteArray output;
    while (clock.elapsed() < kChildLimitMs) {
        child.waitForReadyRead(50);
        output += child.readAllStandardOutput();
        if (run.shownMs == 0 && output.contains(shownLine)) run.shownMs = double(clock.nsecsElapsed()) / 1e6;
        if (run.completeMs == 0 && !completeLine.isEmpty() && output.contains(completeLine))
            run.completeMs = double(clock.nsecsElapsed()) / 1e6;
        if (child.state() == QProcess::NotRunning) break;
    }
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished();
        run.failure = QStringLiteral("did not end");
    }
    output += child.readAllStandardOutput();
    if (const qsizetype at = output.indexOf("probe: peak_rss_kib "); at >= 0)
        run.peakKiB = output.mid(at + 20).split('\n').first().trimmed().toLong();
    if (completeLine.isEmpty()) run.completeMs = run.shownMs;
    if (run.shownMs == 0 && run.failure.isEmpty())
        run.failure = output.contains("probe: no login page") ? QStringLiteral("the login page was not shown")
                                                              : QStringLiteral("no first frame");
    if (run.completeMs == 0 && run.failure.isEmpty()) run.failure = QStringLiteral("the login page was not completed");
    if (run.failure.isEmpty() && (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0))
        run.failure = QStringLiteral("exit code %1").arg(child.exitCode());
    if (!run.failure.isEmpty()) {
        run.shownMs = 0;
        run.completeMs = 0;
        run.failure += QStringLiteral(": ") + QString::fromLocal8Bit(child.readAllStandardError().right(400));
    }
    return run;
}

QProcessEnvironment childEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// A program folder for the runner: its settings file, preferences and configAll with `documents`.
class ProgramFolder {
public:
    explicit ProgramFolder(const std::vector<std::pair<QString, QByteArray>>& documents) {
        QDir(dir_.path()).mkpath(QStringLiteral("configAll"));
        for (const auto& [name, text] : documents) {
            QFile file(dir_.filePath(QStringLiteral("configAll/") + name));
            ok_ = ok_ && file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
        }
        QFile settings(dir_.filePath(QStringLiteral("settings.ini")));
        ok_ = ok_ && settings.open(QIODevice::WriteOnly) &&
              settings.write(QStringLiteral("[program]\ndir=%1\n[preferences]\nfile=%1/preferences.ini\n")
                                 .arg(dir_.path())
                                 .toUtf8()) > 0;
    }
    bool ok() const { return ok_ && dir_.isValid(); }

    // The runner started on this folder, up to the probe's report.
    ChildRun start() const {
        QProcessEnvironment env = childEnvironment();
        env.insert(QStringLiteral("MOLV_SETTINGS_FILE"), dir_.filePath(QStringLiteral("settings.ini")));
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(MOLV_LOGIN_PROBE));
        return runChild(QStringLiteral(MOLV_RUNNER), env, "probe: login page shown\n", "probe: login page complete\n");
    }

private:
    QTemporaryDir dir_;
    bool ok_ = true;
};

std::vector<std::pair<QString, QByteArray>> shippedDocuments() {
    std::vector<std::pair<QString, QByteArray>> documents;
    const QDir shipped(QStringLiteral(MOLV_SHIPPED_CONFIG));
    for (const QString& name : shipped.entryList({QStringLiteral("*.dll")}, QDir::Files, QDir::Name)) {
        QFile file(shipped.filePath(name));
        if (file.open(QIODevice::ReadOnly)) documents.emplace_back(name, file.readAll());
    }
    return documents;
}

// 2,000 documents of one model each, every one a renamed copy of the shipped label printer.
std::optional<std::vector<std::pair<QString, QByteArray>>> generatedDocuments() {
    QFile source(QStringLiteral(MOLV_SHIPPED_CONFIG "/label_printers.dll"));
    if (!source.open(QIODevice::ReadOnly)) return std::nullopt;
    const Json shipped = Json::parse(QByteArray::fromBase64(source.readAll()).toStdString(), nullptr, false);
    if (!shipped.is_object() || !shipped.contains("ModelList") || shipped["ModelList"].empty()) return std::nullopt;
    std::vector<std::pair<QString, QByteArray>> documents;
    for (int i = 0; i < kGeneratedModels; ++i) {
        Json document = shipped;
        Json model = shipped["ModelList"][0];
        model["ModelName"] = model["ModelName"].get<std::string>() + "-" + std::to_string(i);
        document["ModelList"] = Json::array({std::move(model)});
        documents.emplace_back(QStringLiteral("model_%1.dll").arg(i, 4, 10, QLatin1Char('0')),
                               QByteArray::fromStdString(document.dump()).toBase64());
    }
    return documents;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Pairs {
    std::vector<double> ratios; // b / a, per pair, to the first frame
    std::vector<double> completeRatios; // b complete / a complete, per pair
    std::vector<double> aMs, bMs, bCompleteMs;
    long bPeakKiB = -1;
};

// Runs `a` and `b` one after the other kPairs times, after one unmeasured start of each, for every
// iteration of `state`; false (the benchmark failed, with the reason) when a run failed.
template <typename A, typename B>
bool measurePairs(benchmark::State& state, A a, B b, Pairs& pairs) {
    for (auto _ : state) {
        for (int i = -1; i < kPairs; ++i) {
            const ChildRun first = a();
            const ChildRun second = first.shownMs > 0 ? b() : ChildRun{};
            const QString failure = first.shownMs <= 0    ? QStringLiteral("reference: ") + first.failure
                                    : second.shownMs <= 0 ? QStringLiteral("runner: ") + second.failure
                                    : second.peakKiB <= 0 ? QStringLiteral("the runner said no peak resident memory")
                                                          : QString();
            if (!failure.isEmpty()) {
                state.SkipWithError(failure.toStdString().c_str());
                return false;
            }
            if (i < 0) continue;
            pairs.ratios.push_back(second.shownMs / first.shownMs);
            pairs.completeRatios.push_back(second.completeMs / first.completeMs);
            pairs.aMs.push_back(first.shownMs);
            pairs.bMs.push_back(second.shownMs);
            pairs.bCompleteMs.push_back(second.completeMs);
            pairs.bPeakKiB = std::max(pairs.bPeakKiB, second.peakKiB);
        }
        state.SetIterationTime(median(pairs.bCompleteMs) / 1000.0);
    }
    return true;
}

void BM_RunnerStartToLoginPageVersusBareWindow(benchmark::State& state) {
    const ProgramFolder folder(shippedDocuments());
    if (!folder.ok()) {
        state.SkipWithError("cannot prepare the program folder");
        return;
    }
    const auto bare = [] { return runChild(QStringLiteral(MOLV_BARE_WINDOW), childEnvironment(), "shown\n"); };
    Pairs pairs;
    if (!measurePairs(
            state, bare, [&folder] { return folder.start(); }, pairs))
        return;
    state.counters["ratio"] = median(pairs.ratios);
    state.counters["complete_ratio"] = median(pairs.completeRatios);
    state.counters["bare_ms"] = median(pairs.aMs);
    state.counters["runner_ms"] = median(pairs.bMs);
    state.counters["runner_complete_ms"] = median(pairs.bCompleteMs);
    state.counters["peak_rss_MiB"] = double(pairs.bPeakKiB) / 1024.0;
}
BENCHMARK(BM_RunnerStartToLoginPageVersusBareWindow)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ManyModelsStartToLoginPage(benchmark::State& state) {
    const auto generated = generatedDocuments();
    if (!generated) {
        state.SkipWithError("cannot read the shipped label printer document");
        return;
    }
    const ProgramFolder shipped(shippedDocuments());
    const ProgramFolder many(*generated);
    if (!shipped.ok() || !many.ok()) {
        state.SkipWithError("cannot prepare the program folders");
        return;
    }
    Pairs pairs;
    if (!measurePairs(
            state, [&shipped] { return shipped.start(); }, [&many] { return many.start(); }, pairs))
        return;
    state.counters["ratio"] = median(pairs.ratios);
    state.counters["shipped_ms"] = median(pairs.aMs);
    state.counters["models_ms"] = median(pairs.bMs);
    state.counters["peak_rss_MiB"] = double(pairs.bPeakKiB) / 1024.0;
    state.counters["models"] = kGeneratedModels;
}
BENCHMARK(BM_ManyModelsStartToLoginPage)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
