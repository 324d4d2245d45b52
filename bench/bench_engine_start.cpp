// The query engine on its own, started as the store client starts it: the time from the start of the
// process to its first answer on "/status", and its resident memory when ready and after the login's
// look-up, idle. Counters are medians over the runs.
#include "app/src/generated/prisma/app_prisma_client.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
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
                 "CREATE UNIQUE INDEX \"User_userName_key\" ON \"User\"(\"userName\");"
                 "INSERT INTO \"User\" (userName, password, model, type, add_del_flag, edit_flag, group_ids) VALUES "
                 "('admin', 'pw', '', 2, 0, 0, '1');",
                 nullptr, nullptr, nullptr);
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

// One request on a new connection; the status code, or 0 when nothing answered.
int request(int port, const std::string& method, const std::string& body = {}) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return 0;
    }
    std::string text = method == "GET"
                           ? "GET /status HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"
                           : "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nAuthorization: "
                             "Bearer " +
                                 std::string(kToken) + "\r\nContent-Type: application/json\r\nContent-Length: " +
                                 std::to_string(body.size()) + "\r\n\r\n" + body;
    ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    std::string reply;
    char buffer[4096];
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, 5000) > 0) {
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        reply.append(buffer, std::size_t(n));
    }
    ::close(fd);
    return reply.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(reply.c_str() + 9) : 0;
}

long residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

struct EngineRun {
    double readyMs = 0;
    long readyKiB = -1;
    long idleKiB = -1;
};

EngineRun runEngine(const std::string& program, const std::string& schema) {
    const int port = freePort();
    const std::string datasources = "[{\"name\":\"db\",\"url\":\"file:" + dbFile() + "\"}]";
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back("PRISMA_DML=" + QByteArray::fromStdString(schema).toBase64().toStdString());
    env.push_back("OVERWRITE_DATASOURCES=" + QByteArray::fromStdString(datasources).toBase64().toStdString());
    env.push_back(std::string("ENGINE_TOKEN=") + kToken);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = {program,    "--enable-raw-queries", "--port", std::to_string(port), "--host",
                                     "127.0.0.1"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    EngineRun run;
    pid_t pid = 0;
    const Clock::time_point t0 = Clock::now();
    const bool spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    if (spawned) {
        // The client waits for the start-up line, then asks for the status.
        std::string output;
        char buffer[4096];
        pollfd p{out[0], POLLIN, 0};
        while (output.find("Started query engine") == std::string::npos && ::poll(&p, 1, 5000) > 0) {
            ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n <= 0) break;
            output.append(buffer, std::size_t(n));
        }
        if (request(port, "GET") == 200) {
            run.readyMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            run.readyKiB = residentKiB(pid);
            const std::string query = R"({"query":"query {findFirstUser(where: {userName: {equals: \"admin\"}}) )"
                                      R"({id userName password model type add_del_flag edit_flag group_ids}}",)"
                                      R"("variables":{}})";
            if (request(port, "POST", query) == 200) {
                ::usleep(200 * 1000);
                run.idleKiB = residentKiB(pid);
            }
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    ::close(in[1]);
    ::close(out[0]);
    return run;
}

template <typename T>
T median(std::vector<T> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? T() : v[v.size() / 2];
}

void BM_EngineReadyAndIdleMemory(benchmark::State& state) {
    const std::string program = (QCoreApplication::applicationDirPath() + "/query-engine-windows.exe").toStdString();
    const std::string schema = AppPrismaClient(PrismaProvider::sqlite, QString()).schemaText().toStdString();
    std::vector<double> ready;
    std::vector<long> readyKiB, idleKiB;
    for (auto _ : state) {
        const EngineRun run = runEngine(program, schema);
        if (run.readyMs <= 0 || run.idleKiB < 0) {
            state.SkipWithError("the engine did not answer");
            return;
        }
        ready.push_back(run.readyMs);
        readyKiB.push_back(run.readyKiB);
        idleKiB.push_back(run.idleKiB);
        state.SetIterationTime(run.readyMs / 1000.0);
    }
    state.counters["ready_ms_min"] = *std::min_element(ready.begin(), ready.end());
    state.counters["ready_ms"] = median(ready);
    state.counters["rss_ready_MiB"] = median(readyKiB) / 1024.0;
    state.counters["rss_idle_MiB"] = median(idleKiB) / 1024.0;
}
BENCHMARK(BM_EngineReadyAndIdleMemory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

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
