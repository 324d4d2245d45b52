// Round-trip time of one key read (WriteAndReadData_Value_Key) through the device link (HttpClient and
// the operation routine, awaited in a Qt event loop, with its log lines) against the same request posted
// by a bare HTTP client, both to one in-process simulated device service, in turns in one run: the
// link's overhead is the median ratio of the pairs (the counter "vs_raw").
#include "app/request/promise.h"
#include "app/tool/codec/custom_instruction.h"
#include "app/tool/log_utils.h"
#include "bench/await_task.h"
#include "bench/paired.h"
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

molv::sim::DeviceSimulator* simulator = nullptr;
QString handle;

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

QCoro::Task<Json> openPrinter() {
    Json record;
    record["interface"] = 0;
    record["sn"] = "B1";
    co_return co_await molv::promise::printerOpen(record);
}

bool holdsTheKey(const Json& reply) {
    return reply.is_object() && reply.value("data", "") == "2c 01";
}

// Round trips per side of a pair.
constexpr int kBlock = 10;

// Key reads through the link, awaited one after the other; true when each gave the key's value.
// The command is the caller's, built once as the bare client's body is: the pair compares the
// link's work alone.
QCoro::Task<bool> readKeysThroughLink() {
    static const QString command = keyCommand();
    for (int i = 0; i < kBlock; ++i)
        if (!holdsTheKey(co_await molv::promise::getResponseData(handle, command, false, 1))) co_return false;
    co_return true;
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

// Each iteration is one pair: key reads through the link, then as many posts of the same object by
// the bare client. The manual time is the link's side.
void DeviceLinkRoundTrip(benchmark::State& state) {
    httplib::Client client("127.0.0.1", simulator->port());
    client.set_tcp_nodelay(true);
    client.set_keep_alive(true);
    const std::string body = rawBody();
    molv::bench::Pairs pairs;
    {
        QuietStdout quiet;
        for (auto _ : state) {
            const bool ok = pairs.run([] { return molv::bench::run(readKeysThroughLink()); },
                                      [&] {
                                          for (int i = 0; i < kBlock; ++i) {
                                              auto res = client.Post("/", body, "application/json");
                                              if (!res || res->status != 200 ||
                                                  !holdsTheKey(Json::parse(res->body, nullptr, false)))
                                                  return false;
                                          }
                                          return true;
                                      });
            if (!ok) {
                state.SkipWithError("a key read through the link or by the bare client failed");
                break;
            }
            state.SetIterationTime(pairs.lastMeasured() / kBlock);
        }
    }
    pairs.report(state, "vs_raw", "link_us", "raw_us", 1e6 / kBlock);
}
BENCHMARK(DeviceLinkRoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);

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
        const Json reply = molv::bench::run(openPrinter());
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
    return 0;
}
