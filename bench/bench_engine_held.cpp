// One store query through client and engine while 16 other connections hold half-sent requests,
// against the same query with the engine to itself, as a ratio measured in one run.
#include "app/orm/engine_link.h"
#include "app/src/generated/prisma/app_prisma_client.h"
#include "bench/await_task.h"
#include "bench/paired.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <exception>
#include <memory>
#include <thread>
#include <vector>

using namespace molv;
using molv::bench::run;

namespace {

QTemporaryDir* folder = nullptr;

// Connections that each sent the start of a request and add a byte now and then, so that no single
// read waits long; one that the engine closed is opened again at once.
class HeldConnections {
public:
    HeldConnections(int port, int count) : port_(port), fds_(std::size_t(count), -1) {
        thread_ = std::thread([this] {
            while (!stopping_) {
                for (int& fd : fds_) {
                    if (fd >= 0 && !send(fd, "a")) {
                        ::close(fd);
                        fd = -1;
                    }
                    if (fd < 0) fd = open();
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
        // The engine has taken them all in before the first query.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    ~HeldConnections() {
        stopping_ = true;
        thread_.join();
        for (int fd : fds_)
            if (fd >= 0) ::close(fd);
    }

private:
    static bool send(int fd, const char* text) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 0) > 0) return false; // closed (or answered) by the engine
        return ::send(fd, text, std::strlen(text), MSG_NOSIGNAL) > 0;
    }
    int open() const {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(std::uint16_t(port_));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            !send(fd, "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ")) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    int port_;
    std::vector<int> fds_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

QCoro::Task<bool> findUser(const AppPrismaClient* client) {
    UserWhereInput where;
    where.userName = StringFilter{QStringLiteral("user1")};
    std::optional<User> user = co_await client->user().findFirst(where);
    co_return user && user->userName == QLatin1String("user1");
}

// The query's time in seconds, or a negative one when it did not find the user.
double timeQuery(const AppPrismaClient& client) {
    auto t0 = std::chrono::steady_clock::now();
    const bool found = run(findUser(&client));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return found ? seconds : -1;
}

// Blocks of iterations alternate between the engine to itself and the held connections (A, B, A,
// B ...), so that a change in the machine's load falls on both sides; the ratio held / alone is taken
// per pair of blocks. The manual time is each query's.
void BM_QueryWhileConnectionsAreHeld(benchmark::State& state) {
    AppPrismaClient client(PrismaProvider::sqlite, QString(),
                           Datasources{QStringLiteral("file:") + folder->filePath(QStringLiteral("orm.db"))});
    try {
        run(client.connect());
        run(client.executeRaw(QStringLiteral("CREATE TABLE IF NOT EXISTS \"User\" (\"id\" INTEGER NOT NULL "
                                             "PRIMARY KEY AUTOINCREMENT, \"userName\" TEXT NOT NULL, "
                                             "\"password\" TEXT NOT NULL, \"model\" TEXT NOT NULL, \"type\" "
                                             "INTEGER NOT NULL, \"add_del_flag\" INTEGER NOT NULL, "
                                             "\"edit_flag\" INTEGER NOT NULL, \"group_ids\" TEXT NOT NULL)")));
        run(client.executeRaw(QStringLiteral("INSERT INTO \"User\" (userName, password, model, type, add_del_flag, "
                                             "edit_flag, group_ids) VALUES ('user1', 'pw', '', 2, 0, 0, '1')")));
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    constexpr std::int64_t kBlock = 100;
    std::unique_ptr<HeldConnections> held;
    double sums[2] = {0, 0};
    std::int64_t done = 0;
    molv::bench::Pairs pairs;
    for (auto _ : state) {
        const int side = int((done / kBlock) % 2);
        if (done % kBlock == 0) {
            state.PauseTiming();
            if (side == 1)
                held = std::make_unique<HeldConnections>(client.engine()->port(), 16);
            else
                held.reset();
            state.ResumeTiming();
        }
        double t = -1;
        try {
            t = timeQuery(client);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
        if (t < 0) {
            state.SkipWithError("the query did not find the user");
            break;
        }
        sums[side] += t;
        state.SetIterationTime(t);
        ++done;
        if (done % (2 * kBlock) == 0) {
            pairs.add(sums[1] / kBlock, sums[0] / kBlock);
            sums[0] = sums[1] = 0;
        }
    }
    held.reset();
    run(client.disconnect());
    pairs.report(state, "ratio", "held_us", "alone_us", 1e6);
}
BENCHMARK(BM_QueryWhileConnectionsAreHeld)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    folder = &dir;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
