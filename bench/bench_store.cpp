// The store through client and engine: the engine's cold start to ready, and one findFirst on
// userName through client + engine against the same query run directly with sqlite3 on the same file.
#include "app/src/generated/prisma/app_prisma_client.h"
#include "app/tool/console.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>

using namespace molv;

namespace {

QTemporaryDir* folder = nullptr;

QString dbFile() {
    return folder->filePath(QStringLiteral("orm.db"));
}

std::unique_ptr<AppPrismaClient> newClient() {
    return std::make_unique<AppPrismaClient>(PrismaProvider::sqlite, QString(),
                                             Datasources{QStringLiteral("file:") + dbFile()});
}

void prepareStore() {
    sqlite3* db = nullptr;
    sqlite3_open(dbFile().toUtf8().constData(), &db);
    sqlite3_exec(
        db,
        "CREATE TABLE \"User\" (\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, \"userName\" TEXT NOT NULL, "
        "\"password\" TEXT NOT NULL, \"model\" TEXT NOT NULL, \"type\" INTEGER NOT NULL, \"add_del_flag\" INTEGER NOT "
        "NULL, "
        "\"edit_flag\" INTEGER NOT NULL, \"group_ids\" TEXT NOT NULL);"
        "CREATE UNIQUE INDEX \"User_userName_key\" ON \"User\"(\"userName\");",
        nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 0; i < 1000; ++i) {
        std::string sql =
            "INSERT INTO \"User\" (userName, password, model, type, add_del_flag, edit_flag, group_ids) VALUES ('user" +
            std::to_string(i) + "', 'pw', '', 2, 0, 0, '1')";
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void BM_EngineColdStartToReady(benchmark::State& state) {
    for (auto _ : state) {
        auto client = newClient();
        QCoro::waitFor(client->connect());
        state.PauseTiming();
        QCoro::waitFor(client->disconnect());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EngineColdStartToReady)->Unit(benchmark::kMillisecond)->Iterations(10);

QCoro::Task<bool> findAdmin(const AppPrismaClient* client) {
    UserWhereInput where;
    where.userName = StringFilter{QStringLiteral("user500")};
    std::optional<User> user = co_await client->user().findFirst(where);
    co_return user.has_value();
}

// Both sides in one run; the manual time is the client's, the ratio client / sqlite3 is a counter.
void BM_FindFirstClientVersusSqlite(benchmark::State& state) {
    auto client = newClient();
    QCoro::waitFor(client->connect());
    sqlite3* db = nullptr;
    sqlite3_open(dbFile().toUtf8().constData(), &db);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT \"id\", \"userName\", \"password\", \"model\", \"type\", \"add_del_flag\", "
                       "\"edit_flag\", \"group_ids\" "
                       "FROM \"User\" WHERE \"userName\" = ? ORDER BY \"id\" LIMIT 1",
                       -1, &stmt, nullptr);
    double clientSeconds = 0, sqliteSeconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(QCoro::waitFor(findAdmin(client.get())));
        auto t1 = std::chrono::steady_clock::now();
        sqlite3_bind_text(stmt, 1, "user500", -1, SQLITE_STATIC);
        while (sqlite3_step(stmt) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_int64(stmt, 0));
        sqlite3_reset(stmt);
        auto t2 = std::chrono::steady_clock::now();
        const double c = std::chrono::duration<double>(t1 - t0).count();
        clientSeconds += c;
        sqliteSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(c);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    QCoro::waitFor(client->disconnect());
    const double n = double(state.iterations());
    state.counters["client_us"] = clientSeconds / n * 1e6;
    state.counters["sqlite3_us"] = sqliteSeconds / n * 1e6;
    state.counters["ratio"] = sqliteSeconds > 0 ? clientSeconds / sqliteSeconds : 0;
}
BENCHMARK(BM_FindFirstClientVersusSqlite)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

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
