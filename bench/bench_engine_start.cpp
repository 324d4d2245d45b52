// The query engine on its own, started as the store client starts it: the time from the start of the
// process to its first answer on "/status", its resident memory when ready and after the login's
// look-up, idle (medians over the runs); and the login's look-up through the engine on one kept-alive
// connection against a bare HTTP exchange of the same request and reply bytes on loopback, in turns
// in one run, as the median ratio of the pairs.
#include "bench/engine_process.h"
#include "bench/loopback.h"
#include "bench/paired.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

using namespace molv;
using namespace molv::bench;

namespace {

QTemporaryDir* folder = nullptr;

std::string dbFile() {
    return folder->filePath(QStringLiteral("orm.db")).toStdString();
}

long residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

template <typename T>
T median(std::vector<T> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? T() : v[v.size() / 2];
}

void BM_EngineReadyAndIdleMemory(benchmark::State& state) {
    const std::string program = engineProgram(), schema = storeSchema();
    std::vector<double> ready;
    std::vector<long> readyKiB, idleKiB;
    for (auto _ : state) {
        EngineProcess engine(dbFile(), program, schema);
        RawConnection connection(engine.port());
        if (connection.exchange(requestBytes("GET", "/status", engine.port(), {}, {})).status != 200) {
            state.SkipWithError("the engine did not answer");
            return;
        }
        ready.push_back(engine.msSinceStart());
        readyKiB.push_back(residentKiB(engine.pid()));
        if (!foundTheUser(connection.exchange(lookUpRequest(engine.port())))) {
            state.SkipWithError("the engine's look-up did not find the user");
            return;
        }
        ::usleep(200 * 1000);
        idleKiB.push_back(residentKiB(engine.pid()));
        state.SetIterationTime(ready.back() / 1000.0);
    }
    state.counters["ready_ms_min"] = *std::min_element(ready.begin(), ready.end());
    state.counters["ready_ms"] = median(ready);
    state.counters["rss_ready_MiB"] = median(readyKiB) / 1024.0;
    state.counters["rss_idle_MiB"] = median(idleKiB) / 1024.0;
}
BENCHMARK(BM_EngineReadyAndIdleMemory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Exchanges per side of a pair.
constexpr int kBlock = 10;

// Each iteration is one pair: look-ups through the engine, then as many bare exchanges of the bytes
// the engine answered; a reply of the engine is the first one, which held the user. The manual time
// is the engine's side.
void BM_LookUpThroughEngineVersusBareExchange(benchmark::State& state) {
    EngineProcess engine(dbFile());
    RawConnection toEngine(engine.port());
    const std::string request = lookUpRequest(engine.port());
    const RawConnection::Reply first = toEngine.exchange(request);
    if (!foundTheUser(first)) {
        state.SkipWithError("the engine's look-up did not find the user");
        return;
    }
    BareServer bare(first.bytes);
    RawConnection toBare(bare.port());
    Pairs pairs;
    for (auto _ : state) {
        const bool ok = pairs.run(
            [&] {
                for (int i = 0; i < kBlock; ++i)
                    if (toEngine.exchange(request).body != first.body) return false;
                return true;
            },
            [&] {
                for (int i = 0; i < kBlock; ++i)
                    if (toBare.exchange(request).body != first.body) return false;
                return true;
            });
        if (!ok) {
            state.SkipWithError("a look-up or a bare exchange failed");
            return;
        }
        state.SetIterationTime(pairs.lastMeasured() / kBlock);
    }
    pairs.report(state, "ratio", "engine_us", "bare_us", 1e6 / kBlock);
}
BENCHMARK(BM_LookUpThroughEngineVersusBareExchange)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    folder = &dir;
    writeUserStore(dbFile());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
