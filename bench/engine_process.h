// The store benchmarks' common ground: a SQLite store of 1,000 users, the login's look-up of one of
// them as the store client sends it, and the engine program started on the store with a known token,
// as the store client starts it, until it is killed.
#pragma once
#include "app/src/generated/prisma/app_prisma_client.h"
#include "app/src/generated/prisma/query_text.h"
#include "app/src/generated/prisma/scalar_field_enums.h"
#include "bench/loopback.h"

#include <QByteArray>
#include <QCoreApplication>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

extern char** environ;

namespace molv::bench {

// The user the look-up asks for.
inline constexpr const char* kUserName = "user500";
// As long as the store client's own (32 random bytes in hex).
inline const std::string kEngineToken(64, 'b');

inline void writeUserStore(const std::string& file) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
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

inline UserWhereInput lookUpWhere() {
    UserWhereInput where;
    where.userName = StringFilter{QString::fromLatin1(kUserName)};
    return where;
}

// The login's look-up as the store client posts it to the engine on `port`, byte for byte but the
// token (the bench's own, of the same length).
inline std::string lookUpRequest(int port) {
    const QString text = query_text::operation(query_text::Kind::Query, QStringLiteral("findFirstUser"),
                                               {{QStringLiteral("where"), lookUpWhere().toJson()}}, userColumns());
    const std::string body =
        nlohmann::ordered_json{{"query", text.toStdString()}, {"variables", nlohmann::ordered_json::object()}}.dump();
    return requestBytes("POST", "/", port,
                        {{"content-type", "application/json; charset=utf-8"},
                         {"accept", "application/json; charset=utf-8"},
                         {"Authorization", "Bearer " + kEngineToken}},
                        body);
}

// The engine's reply to the look-up holds the row asked for, and no "errors".
inline bool foundTheUser(const RawConnection::Reply& reply) {
    if (reply.status != 200) return false;
    const auto body = nlohmann::ordered_json::parse(reply.body, nullptr, false);
    if (!body.is_object() || body.contains("errors")) return false;
    const auto data = body.find("data");
    if (data == body.end() || !data->is_object()) return false;
    const auto row = data->find("findFirstUser");
    return row != data->end() && row->is_object() && row->value("userName", std::string()) == kUserName;
}

inline std::string engineProgram() {
    return (QCoreApplication::applicationDirPath() + "/query-engine-windows.exe").toStdString();
}

inline std::string storeSchema() {
    return AppPrismaClient(PrismaProvider::sqlite, QString()).schemaText().toStdString();
}

// The engine program on the store file, from its start until it is killed.
class EngineProcess {
public:
    using Clock = std::chrono::steady_clock;

    EngineProcess(const std::string& storeFile, const std::string& program = engineProgram(),
                  const std::string& schema = storeSchema())
        : port_(freePort()) {
        const std::string datasources = "[{\"name\":\"db\",\"url\":\"file:" + storeFile + "\"}]";
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        env.push_back("PRISMA_DML=" + QByteArray::fromStdString(schema).toBase64().toStdString());
        env.push_back("OVERWRITE_DATASOURCES=" + QByteArray::fromStdString(datasources).toBase64().toStdString());
        env.push_back("ENGINE_TOKEN=" + kEngineToken);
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
            const ssize_t n = ::read(out_[0], buffer, sizeof buffer);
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
    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;

    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    double msSinceStart() const { return std::chrono::duration<double, std::milli>(Clock::now() - started_).count(); }

private:
    int port_;
    pid_t pid_ = 0;
    int in_[2] = {-1, -1}, out_[2] = {-1, -1};
    Clock::time_point started_;
};

} // namespace molv::bench
