// Round-trip time of one key read (WriteAndReadData_Value_Key) through the device link (HttpClient and
// the operation routine, awaited in a Qt event loop, with its log lines) against the same request posted
// by a bare HTTP client, both to one in-process simulated device service. The link's overhead is printed
// as a ratio at the end of the run (and as the counter "vs_raw" of the link benchmark).
#include "app/request/promise.h"
#include "app/tool/codec/custom_instruction.h"
#include "app/tool/log_utils.h"
#include "platform/device_service/device_simulator.h"
#include "platform/device_service/printer_fixture.h"
#include "platform/engine/settings.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace {

using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

molv::sim::DeviceSimulator* simulator = nullptr;
QString handle;
double rawNsPerTrip = 0;
double linkNsPerTrip = 0;

QString keyCommand() {
    return molv::custom_instruction::getKey(101, 103, 2);
}

// The same object the routine posts.
std::string rawBody() {
    Json params = Json::object();
    params["data"] = keyCommand().toStdString();
    params["clearbuffer"] = 1;
    params["type"] = "key";
    Json request;
    request["taskid"] = "123";
    request["printerid"] = handle.toStdString();
    request["funcname"] = "WriteAndReadData_Value_Key";
    request["params"] = params;
    request["custom"] = Json::object();
    return request.dump();
}

struct Exchange {
    QEventLoop loop;
    Json reply;
    bool done = false;
    void finish(Json r) {
        reply = std::move(r);
        done = true;
        loop.quit();
    }
    Json wait() {
        if (!done) loop.exec();
        return std::move(reply);
    }
};

QCoro::Task<void> readKeyInto(Exchange* x) {
    x->finish(co_await molv::promise::getResponseData(handle, keyCommand(), false, 1));
}

QCoro::Task<void> openInto(Exchange* x) {
    Json record;
    record["interface"] = 0;
    record["sn"] = "B1";
    x->finish(co_await molv::promise::printerOpen(record));
}

Json readKeyThroughLink() {
    Exchange x;
    auto task = readKeyInto(&x);
    return x.wait();
}

// The routines print their log lines on standard output; the measurement keeps them off the report.
class QuietStdout {
public:
    QuietStdout() {
        std::fflush(stdout);
        saved_ = ::dup(STDOUT_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::close(null);
    }
    ~QuietStdout() {
        std::fflush(stdout);
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
    }

private:
    int saved_;
};

void RawHttpRoundTrip(benchmark::State& state) {
    httplib::Client client("127.0.0.1", simulator->port());
    client.set_tcp_nodelay(true);
    client.set_keep_alive(true);
    const std::string body = rawBody();
    long long trips = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        auto res = client.Post("/", body, "application/json");
        if (!res || res->status != 200 || Json::parse(res->body).value("data", "") != "2c 01") {
            state.SkipWithError("raw request failed");
            break;
        }
        ++trips;
    }
    if (trips) rawNsPerTrip = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / trips;
}

void DeviceLinkRoundTrip(benchmark::State& state) {
    long long trips = 0;
    double elapsed = 0;
    {
        QuietStdout quiet;
        const auto start = Clock::now();
        for (auto _ : state) {
            if (readKeyThroughLink().value("data", "") != "2c 01") {
                state.SkipWithError("link request failed");
                break;
            }
            ++trips;
        }
        elapsed = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    }
    if (trips) linkNsPerTrip = elapsed / trips;
    if (rawNsPerTrip > 0) state.counters["vs_raw"] = linkNsPerTrip / rawNsPerTrip;
}

BENCHMARK(RawHttpRoundTrip)->Unit(benchmark::kMicrosecond);
BENCHMARK(DeviceLinkRoundTrip)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir programDir;
    auto& settings = molv::Settings::instance();
    settings.setProgramDir(programDir.path());
    settings.setPreferencesFile(programDir.filePath(QStringLiteral("preferences.ini")));
    molv::LogUtils::init();

    molv::sim::DeviceSimulator sim(molv::sim::parsePrinters(Json::parse(
        R"j({"printers": [{"id": "label", "kind": "usb", "sn": "B1", "model": "KL-420", "keys": {"101": "2c 01"}}]})j")));
    sim.start();
    simulator = &sim;
    settings.setDeviceService(QStringLiteral("127.0.0.1"), sim.port());
    {
        QuietStdout quiet;
        Exchange x;
        auto task = openInto(&x);
        const Json reply = x.wait();
        if (reply.is_object()) handle = QString::fromStdString(reply.value("printerid", ""));
    }
    if (handle.isEmpty()) {
        std::fprintf(stderr, "the simulated printer did not open\n");
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sim.stop();
    if (rawNsPerTrip > 0 && linkNsPerTrip > 0)
        std::printf("device link / raw HTTP round-trip ratio: %.2f (%.1f us vs %.1f us)\n",
                    linkNsPerTrip / rawNsPerTrip, linkNsPerTrip / 1000, rawNsPerTrip / 1000);
    return 0;
}
