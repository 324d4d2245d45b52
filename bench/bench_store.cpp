// The store through client and engine: the engine's cold start to ready, and the login's findFirst on
// userName through client + engine against a bare HTTP exchange of the same request and reply bytes
// on loopback (what the round trip itself costs), in turns in one run, as the median ratio of the
// pairs.
#include "app/orm/engine_link.h"
#include "app/src/generated/prisma/app_prisma_client.h"
#include "bench/await_task.h"
#include "bench/engine_process.h"
#include "bench/loopback.h"
#include "bench/paired.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <exception>

using namespace molv;
using namespace molv::bench;

namespace {

QTemporaryDir* folder = nullptr;

QString dbFile() {
    return folder->filePath(QStringLiteral("orm.db"));
}

std::unique_ptr<AppPrismaClient> newClient() {
    return std::make_unique<AppPrismaClient>(PrismaProvider::sqlite, QString(),
                                             Datasources{QStringLiteral("file:") + dbFile()});
}

void BM_EngineColdStartToReady(benchmark::State& state) {
    for (auto _ : state) {
        auto client = newClient();
        try {
            run(client->connect());
            state.PauseTiming();
            run(client->disconnect());
            state.ResumeTiming();
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
    }
}
BENCHMARK(BM_EngineColdStartToReady)->Unit(benchmark::kMillisecond)->Iterations(10);

// Look-ups per side of a pair.
constexpr int kBlock = 10;

// The login's look-ups, awaited one after the other as the login awaits its one; true when each
// found the user.
QCoro::Task<bool> findUsers(const AppPrismaClient* client) {
    for (int i = 0; i < kBlock; ++i) {
        const std::optional<User> user = co_await client->user().findFirst(lookUpWhere());
        if (!user || user->userName != QLatin1String(kUserName)) co_return false;
    }
    co_return true;
}

// What the engine answers to the look-up, whole: the bare server's reply (empty when the engine did
// not find the user).
std::string engineReplyBytes() {
    EngineProcess engine(dbFile().toStdString());
    RawConnection connection(engine.port());
    const RawConnection::Reply reply = connection.exchange(lookUpRequest(engine.port()));
    if (!foundTheUser(reply)) return {};
    // The reply of the client's engine names no port, so this one serves for it.
    return reply.bytes;
}

// Each iteration is one pair: look-ups through client and engine, then as many bare exchanges. The
// manual time is the client's side.
void BM_FindFirstClientVersusBareExchange(benchmark::State& state) {
    auto client = newClient();
    try {
        run(client->connect());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    const std::string replyBytes = engineReplyBytes();
    if (replyBytes.empty()) {
        state.SkipWithError("the engine's look-up did not find the user");
        return;
    }
    BareServer bare(replyBytes);
    RawConnection toBare(bare.port());
    // The client's request names its engine's port; the bare one, of the same length, stands for it.
    const std::string request = lookUpRequest(client->engine()->port());
    Pairs pairs;
    for (auto _ : state) {
        bool ok = false;
        try {
            ok = pairs.run([&] { return run(findUsers(client.get())); },
                           [&] {
                               for (int i = 0; i < kBlock; ++i)
                                   if (toBare.exchange(request).bytes != replyBytes) return false;
                               return true;
                           });
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
        if (!ok) {
            state.SkipWithError("a look-up did not find the user, or a bare exchange failed");
            break;
        }
        state.SetIterationTime(pairs.lastMeasured() / kBlock);
    }
    run(client->disconnect());
    pairs.report(state, "ratio", "client_us", "bare_us", 1e6 / kBlock);
}
BENCHMARK(BM_FindFirstClientVersusBareExchange)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    folder = &dir;
    writeUserStore(dbFile().toStdString());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
