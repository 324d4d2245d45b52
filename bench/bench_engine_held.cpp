// One store query through client and engine while 16 other connections hold half-sent requests,
// against the same query with the engine to itself, as a ratio measured in one run.
#include "app/orm/engine_link.h"
#include "app/src/generated/prisma/app_prisma_client.h"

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
#include <thread>
#include <vector>

using namespace molv;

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
    co_return user.has_value();
}

double timeQuery(const AppPrismaClient& client) {
    auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(QCoro::waitFor(findUser(&client)));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Blocks of iterations alternate between the engine to itself and the held connections, so that a
// change in the machine's load falls on both sides; the manual time is each query's, the ratio
// held / alone is a counter.
void BM_QueryWhileConnectionsAreHeld(benchmark::State& state) {
    AppPrismaClient client(PrismaProvider::sqlite, QString(),
                           Datasources{QStringLiteral("file:") + folder->filePath(QStringLiteral("orm.db"))});
    QCoro::waitFor(client.connect());
    QCoro::waitFor(client.executeRaw(QStringLiteral("CREATE TABLE IF NOT EXISTS \"User\" (\"id\" INTEGER NOT NULL "
                                                    "PRIMARY KEY AUTOINCREMENT, \"userName\" TEXT NOT NULL, "
                                                    "\"password\" TEXT NOT NULL, \"model\" TEXT NOT NULL, \"type\" "
                                                    "INTEGER NOT NULL, \"add_del_flag\" INTEGER NOT NULL, "
                                                    "\"edit_flag\" INTEGER NOT NULL, \"group_ids\" TEXT NOT NULL)")));
    QCoro::waitFor(
        client.executeRaw(QStringLiteral("INSERT INTO \"User\" (userName, password, model, type, add_del_flag, "
                                         "edit_flag, group_ids) VALUES ('user1', 'pw', '', 2, 0, 0, '1')")));
    constexpr std::int64_t kBlock = 100;
    std::unique_ptr<HeldConnections> held;
    double sums[2] = {0, 0};
    std::int64_t counts[2] = {0, 0};
    std::int64_t done = 0;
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
        const double t = timeQuery(client);
        sums[side] += t;
        ++counts[side];
        state.SetIterationTime(t);
        ++done;
    }
    held.reset();
    QCoro::waitFor(client.disconnect());
    const double alone = sums[0] / double(std::max<std::int64_t>(1, counts[0]));
    const double whileHeld = sums[1] / double(std::max<std::int64_t>(1, counts[1]));
    state.counters["alone_us"] = alone * 1e6;
    state.counters["held_us"] = whileHeld * 1e6;
    state.counters["ratio"] = alone > 0 ? whileHeld / alone : 0;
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
