// The query engine on its own, started as the store client starts it: the time from the start of the
// process to its first answer on "/status", its resident memory when ready and after the login's
// look-up, idle (medians over the runs); and the login's look-up through the engine on one kept-alive
// connection against the same statement run directly with sqlite3 on the file, as a ratio in one run.
#include "app/src/generated/prisma/app_prisma_client.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

using namespace molv;
using Clock = std::chrono::steady_clock;

namespace {

QTemporaryDir* folder = nullptr;
constexpr const char* kToken = "bench-token";

std::string dbFile() {
    return folder->filePath(QStringLiteral("orm.db")).toStdString();
}

void prepareStore() {
    sqlite3* db = nullptr;
    sqlite3_open(dbFile().c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE \"User\" (\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, \"userName\" TEXT NOT "
                 "NULL, \"password\" TEXT NOT NULL, \"model\" TEXT NOT NULL, \"type\" INTEGER NOT NULL, "
                 "\"add_del_flag\" INTEGER NOT NULL, \"edit_flag\" INTEGER NOT NULL, \"group_ids\" TEXT NOT NULL);"
                 "CREATE UNIQUE INDEX \"User_userName_key\" ON \"User\"(\"userName\");",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 0; i < 1000; ++i) {
        const std::string sql = "INSERT INTO \"User\" (userName, password, model, type, add_del_flag, edit_flag, "
                                "group_ids) VALUES ('user" +
                                std::to_string(i) + "', 'pw', '', 2, 0, 0, '1')";
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

int freePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// An HTTP/1.1 client on one connection, made again when the engine closes it (as a client must).
class Connection {
public:
    explicit Connection(int port) : port_(port) {}
    ~Connection() { drop(); }

    // The status of the reply, or 0 when nothing answered.
    int request(const std::string& method, const std::string& body = {}) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (fd_ < 0 && !open()) return 0;
            const std::string text =
                method == "GET"
                    ? "GET /status HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
                    : "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + std::string(kToken) +
                          "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                          "\r\n\r\n" + body;
            if (::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == ssize_t(text.size())) {
                const int status = readReply();
                if (status) return status;
            }
            drop(); // closed by the engine after its last reply: once more on a new connection
        }
        return 0;
    }

private:
    bool open() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(std::uint16_t(port_));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int on = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return true;
        drop();
        return false;
    }
    void drop() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        pending_.clear();
    }
    int readReply() {
        for (;;) {
            const std::size_t end = pending_.find("\r\n\r\n");
            if (end != std::string::npos) {
                const std::size_t at = pending_.find("Content-Length: ");
                const std::size_t length = at < end ? std::stoul(pending_.substr(at + 16)) : 0;
                if (pending_.size() >= end + 4 + length) {
                    const int status = std::atoi(pending_.c_str() + 9);
                    const bool close = pending_.substr(0, end).find("Connection: close") != std::string::npos;
                    pending_.erase(0, end + 4 + length);
                    if (close) drop();
                    return status;
                }
            }
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0) return 0;
            char buffer[4096];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) return 0;
            pending_.append(buffer, std::size_t(n));
        }
    }

    int port_;
    int fd_ = -1;
    std::string pending_;
};

long residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// The login's look-up as the store client sends it.
const std::string kLookUp = R"({"query":"query {findFirstUser(where: {userName: {equals: \"user500\"}}) )"
                            R"({id userName password model type add_del_flag edit_flag group_ids}}",)"
                            R"("variables":{}})";

// The engine program on the bench's store, from its start until it is killed.
class EngineProcess {
public:
    EngineProcess(const std::string& program, const std::string& schema) : port_(freePort()) {
        const std::string datasources = "[{\"name\":\"db\",\"url\":\"file:" + dbFile() + "\"}]";
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        env.push_back("PRISMA_DML=" + QByteArray::fromStdString(schema).toBase64().toStdString());
        env.push_back("OVERWRITE_DATASOURCES=" + QByteArray::fromStdString(datasources).toBase64().toStdString());
        env.push_back(std::string("ENGINE_TOKEN=") + kToken);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> args = {program,    "--enable-raw-queries", "--port", std::to_string(port_), "--host",
                                         "127.0.0.1"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);

        if (::pipe(in_) != 0 || ::pipe(out_) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in_[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out_[1], 1);
        posix_spawn_file_actions_addclose(&actions, in_[1]);
        posix_spawn_file_actions_addclose(&actions, out_[0]);
        started_ = Clock::now();
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in_[0]);
        ::close(out_[1]);
        // The client waits for the start-up line, then asks for the status.
        std::string output;
        char buffer[4096];
        pollfd p{out_[0], POLLIN, 0};
        while (pid_ && output.find("Started query engine") == std::string::npos && ::poll(&p, 1, 5000) > 0) {
            ssize_t n = ::read(out_[0], buffer, sizeof buffer);
            if (n <= 0) break;
            output.append(buffer, std::size_t(n));
        }
    }
    ~EngineProcess() {
        if (pid_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(in_[1]);
        ::close(out_[0]);
    }
    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    double msSinceStart() const { return std::chrono::duration<double, std::milli>(Clock::now() - started_).count(); }

private:
    int port_;
    pid_t pid_ = 0;
    int in_[2] = {-1, -1}, out_[2] = {-1, -1};
    Clock::time_point started_;
};

std::string engineProgram() {
    return (QCoreApplication::applicationDirPath() + "/query-engine-windows.exe").toStdString();
}

std::string storeSchema() {
    return AppPrismaClient(PrismaProvider::sqlite, QString()).schemaText().toStdString();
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
        EngineProcess engine(program, schema);
        Connection connection(engine.port());
        if (connection.request("GET") != 200) {
            state.SkipWithError("the engine did not answer");
            return;
        }
        ready.push_back(engine.msSinceStart());
        readyKiB.push_back(residentKiB(engine.pid()));
        if (connection.request("POST", kLookUp) != 200) {
            state.SkipWithError("the engine did not answer the look-up");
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

// Both sides in one run; the manual time is the engine's, the ratio engine / sqlite3 is a counter.
void BM_LookUpThroughEngineVersusSqlite(benchmark::State& state) {
    EngineProcess engine(engineProgram(), storeSchema());
    Connection connection(engine.port());
    if (connection.request("GET") != 200) {
        state.SkipWithError("the engine did not answer");
        return;
    }
    sqlite3* db = nullptr;
    sqlite3_open(dbFile().c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT \"id\", \"userName\", \"password\", \"model\", \"type\", \"add_del_flag\", "
                       "\"edit_flag\", \"group_ids\" FROM \"User\" WHERE \"userName\" = ? ORDER BY \"id\" LIMIT 1",
                       -1, &stmt, nullptr);
    double engineSeconds = 0, sqliteSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (connection.request("POST", kLookUp) != 200) {
            state.SkipWithError("the engine did not answer the look-up");
            break;
        }
        const auto t1 = Clock::now();
        sqlite3_bind_text(stmt, 1, "user500", -1, SQLITE_STATIC);
        while (sqlite3_step(stmt) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_int64(stmt, 0));
        sqlite3_reset(stmt);
        const auto t2 = Clock::now();
        const double e = std::chrono::duration<double>(t1 - t0).count();
        engineSeconds += e;
        sqliteSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(e);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    const double n = double(std::max<std::int64_t>(1, state.iterations()));
    state.counters["engine_us"] = engineSeconds / n * 1e6;
    state.counters["sqlite3_us"] = sqliteSeconds / n * 1e6;
    state.counters["ratio"] = sqliteSeconds > 0 ? engineSeconds / sqliteSeconds : 0;
}
BENCHMARK(BM_LookUpThroughEngineVersusSqlite)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    folder = &dir;
    prepareStore();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
