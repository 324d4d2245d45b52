// The engine's database side: numbers that do not fit, change counts of raw statements, and a MySQL
// server that stalls or drops its connections (through a relay that the test controls).
#include "engine_fixture.h"
#include "tcp_proxy.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace molv::query_engine {
namespace {

using namespace test;
using molv::test::TcpProxy;

// Sends operations through a TestEngine and judges them by the error code and data of the reply,
// often with a second request that reads back what was stored. The SQLite tests each build an
// engine of their own and create the User table before they use its rows. The MySQL tests are
// skipped when no server is configured. Those about faults first create the table over a working
// relay, then stall or cut the relay, and only then send the request under test.
// expectOwnChangeCounts runs the same steps for both databases.
TEST(ExecutorSqlite, ArithmeticPastTheIntegerRangeIsRefusedAndChangesNothing) {
    // Each case leaves the signed 64-bit range by exactly one: 4611686018427387904 is 2^62, and
    // doubled it gives 2^63, while the largest value is 2^63 - 1. The last case starts inside the
    // range and steps over its lower end.
    struct Case {
        const char* start;
        const char* change;
    } cases[] = {
        {"9223372036854775807", "increment: 1"},
        {"-9223372036854775808", "decrement: 1"},
        {"4611686018427387904", "multiply: 2"},
        {"-9223372036854775807", "decrement: 2"},
    };
    for (const Case& c : cases) {
        // A new engine for each case, so that the user "u" is always the row this case created.
        auto engine = TestEngine::sqlite();
        ASSERT_EQ(errorCode(engine->raw(createTable(Provider::Sqlite))), "");
        ASSERT_EQ(errorCode(engine->run(std::string("mutation {createOneUser(data: {userName: \"u\", version: ") +
                                        c.start + "}) {id}}")),
                  "");
        json reply = engine->run(std::string("mutation {updateOneUser(where: {userName: \"u\"}, data: {version: {") +
                                 c.change + "}}) {version}}");
        EXPECT_EQ(errorCode(reply), "P2020") << c.change << " " << reply.dump();
        json row = engine->run("query {findFirstUser(where: {userName: {equals: \"u\"}}) {version}}");
        // The digits are compared as text, so a value that had passed through a floating-point
        // number and lost its last digits would not match.
        EXPECT_EQ(row["data"]["findFirstUser"]["version"].dump(), c.start) << c.change;
    }
}

TEST(ExecutorSqlite, AWholeRealInAnIntegerColumnReadsAsItsNumberAndAnyOtherIsRefused) {
    auto engine = TestEngine::sqlite();
    ASSERT_EQ(errorCode(engine->raw(createTable(Provider::Sqlite))), "");
    // SQLite does not enforce column types: 1.5 and 1e19 have no 64-bit integer form and stay REAL
    // in an INTEGER column. Raw SQL puts them there without the checks of a create operation.
    ASSERT_EQ(
        errorCode(engine->raw("INSERT INTO \"User\" (\"userName\", \"version\") VALUES ('whole', 42.0), ('half', 1.5), "
                              "('huge', 1e19)")),
        "");
    // 1.5 is refused as a value that does not fit the field's type, 1e19 as a number out of range,
    // since it is above 9223372036854775807 (about 9.2e18). The latter shares its code with the
    // arithmetic overflow.
    struct Case {
        const char* user;
        const char* code;
    } cases[] = {{"whole", ""}, {"half", "P2023"}, {"huge", "P2020"}};
    for (const Case& c : cases) {
        json reply = engine->run(std::string("query {findFirstUser(where: {userName: {equals: \"") + c.user +
                                 "\"}}) {version}}");
        EXPECT_EQ(errorCode(reply), c.code) << c.user << " " << reply.dump();
        if (!*c.code) {
            EXPECT_EQ(reply["data"]["findFirstUser"]["version"], 42);
        }
    }
}

// The change count of each raw statement is its own: none for statements that change no rows.
void expectOwnChangeCounts(TestEngine& engine, Provider provider) {
    const bool mysql = provider == Provider::Mysql;
    // The order matters. The index is created right after an INSERT of two rows and SELECT 1 right
    // after an UPDATE of two, so a count left over from the statement before would answer 2 where
    // 0 is due. SQLite's own change counter does keep its value across such statements.
    struct Step {
        std::string sql;
        int count;
    } steps[] = {
        {createTable(provider), 0},
        {mysql ? "INSERT INTO `User` (`userName`) VALUES ('a'), ('b')"
               : "INSERT INTO \"User\" (\"userName\") VALUES ('a'), ('b')",
         2},
        {mysql ? "CREATE INDEX `User_version_idx` ON `User`(`version`)"
               : "CREATE INDEX \"User_version_idx\" ON \"User\"(\"version\")",
         0},
        {mysql ? "UPDATE `User` SET `version` = 1" : "UPDATE \"User\" SET \"version\" = 1", 2},
        {"SELECT 1", 0},
        {mysql ? "CREATE TABLE `Other` (`id` INTEGER)" : "CREATE TABLE \"Other\" (\"id\" INTEGER)", 0},
    };
    for (const Step& s : steps) {
        json reply = engine.raw(s.sql);
        // A failed step ends the run, as later steps need the table and the rows of earlier ones.
        ASSERT_EQ(errorCode(reply), "") << s.sql << " " << reply.dump();
        EXPECT_EQ(reply["data"]["executeRaw"], s.count) << s.sql;
    }
}

TEST(ExecutorSqlite, RawStatementsAnswerTheirOwnChangeCount) {
    expectOwnChangeCounts(*TestEngine::sqlite(), Provider::Sqlite);
}

// A raw call's parameters are read in time linear in their size: an object of 80,000 members, or a
// list that holds one, takes about as long as a list of as many values (looking each member up
// among the earlier ones took a thousand times as long), and each is refused by its own rule.
TEST(ExecutorSqlite, RawParametersOfVeryManyMembersAreReadInLinearTime) {
    auto engine = TestEngine::sqlite();
    std::string members;
    std::string values;
    for (int i = 0; i < 80000; ++i) {
        const std::string key = "\"m" + std::to_string(i) + "\"";
        members += (i ? "," : "") + key + ":0";
        // Each round adds a text and a number, so the flat list holds 160,000 values, matching the
        // 80,000 names and 80,000 numbers of the object.
        values += (i ? "," : "") + key + ",0";
    }
    const std::string notAValue = "a parameter must be a text, a number, a flag or null";
    struct Case {
        std::string parameters;
        std::string message;
    };
    // The closing {} is the one value that breaks the rule, so the baseline is refused like the
    // cases it is compared with, and no statement runs in either timing.
    const Case baseline{"[" + values + ",{}]", notAValue};
    const std::vector<Case> cases{
        {"{" + members + "}", "parameters must be a list"},
        {"[{" + members + "}]", notAValue},
        {"[[" + values + "]]", notAValue},
    };
    // The quickest of a few calls, so that a pause of the machine does not count.
    const auto quickest = [&](const Case& c) {
        auto best = std::chrono::steady_clock::duration::max();
        for (int i = 0; i < 3; ++i) {
            const auto start = std::chrono::steady_clock::now();
            // The parameters argument is a text that itself holds JSON, so dump() quotes and
            // escapes it once more for the query.
            const json reply = engine->run(
                "mutation {executeRaw(query: \"SELECT 1\", parameters: " + json(c.parameters).dump() + ")}");
            best = std::min(best, std::chrono::steady_clock::now() - start);
            // The message is checked on each call, so that a quick refusal for some other reason
            // cannot pass as quick reading.
            EXPECT_NE(errorMessage(reply).find(c.message), std::string::npos) << errorMessage(reply);
        }
        return best;
    };
    const auto listTime = quickest(baseline);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameters.substr(0, 20));
        // The bound is relative to the list's time on the same machine, so a slow machine raises
        // both sides. Ten times leaves room for noise yet stays far below what a search per member
        // would cost.
        EXPECT_LT(quickest(c), listTime * 10);
    }
    // Values of a flat list are still bound.
    ASSERT_EQ(errorCode(engine->raw(createTable(Provider::Sqlite))), "");
    const std::string insert = R"q(INSERT INTO "User" ("userName", "version") VALUES (?, ?))q";
    const json reply = engine->run("mutation {executeRaw(query: " + json(insert).dump() +
                                   ", parameters: " + json(R"(["p", 7])").dump() + ")}");
    ASSERT_EQ(errorCode(reply), "") << reply.dump();
    EXPECT_EQ(
        engine->run(
            R"(query {findFirstUser(where: {userName: {equals: "p"}}) {version}})")["data"]["findFirstUser"]["version"],
        7);
}

// The texts of the operations are prepared once per connection; what was prepared must not outlive
// the table it was made for, hold the file against other writers, or mix up texts beyond those kept.
TEST(ExecutorSqlite, KeptStatementsFollowATableMadeAgain) {
    auto engine = TestEngine::sqlite();
    ASSERT_EQ(errorCode(engine->raw(createTable(Provider::Sqlite))), "");
    ASSERT_EQ(errorCode(engine->run(R"(mutation {createOneUser(data: {userName: "before"}) {id}})")), "");
    // This read puts the select text into use while the first table exists. The same text is sent
    // again after the table was dropped and created anew, and must then see the new table.
    ASSERT_EQ(engine->run("query {findManyUser {userName}}")["data"]["findManyUser"].size(), 1u);
    ASSERT_EQ(errorCode(engine->raw("DROP TABLE \"User\"")), "");
    ASSERT_EQ(errorCode(engine->raw(createTable(Provider::Sqlite))), "");
    ASSERT_EQ(errorCode(engine->run(R"(mutation {createOneUser(data: {userName: "after"}) {id}})")), "");
    json rows = engine->run("query {findManyUser {userName}}");
    // The exact list shows both that the old row is gone and that the insert, whose text was also
    // used before, went into the new table.
    EXPECT_EQ(rows["data"]["findManyUser"].dump(), R"([{"userName":"after"}])") << rows.dump();
}

TEST(ExecutorSqlite, AnAnsweredReadLeavesTheFileToOtherWriters) {
    // A named file, because a second connection has to open the same database.
    QTemporaryDir dir;
    DatasourceUrl url;
    url.path = dir.filePath(QStringLiteral("orm.db")).toStdString();
    TestEngine engine(Provider::Sqlite, url);
    ASSERT_EQ(errorCode(engine.raw(createTable(Provider::Sqlite))), "");
    // Two rows, so that a read which stops at its first row would leave its statement unfinished.
    // With a rollback journal, such a statement keeps a shared lock on the file until it is reset.
    for (const char* name : {"a", "b"})
        ASSERT_EQ(
            errorCode(engine.run(std::string("mutation {createOneUser(data: {userName: \"") + name + "\"}) {id}}")),
            "");
    for (const char* read : {"query {findFirstUser {id}}", "query {findManyUser(where: {userName: \"a\"}) {id}}",
                             "mutation {updateOneUser(where: {userName: \"a\"}, data: {version: 1}) {id}}"}) {
        ASSERT_EQ(errorCode(engine.run(read)), "") << read;
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(url.path.c_str(), &other), SQLITE_OK);
        // No waiting: a read that still held the file would fail this at once.
        sqlite3_busy_timeout(other, 0);
        // The update needs the file for itself, so a lock still held by the engine makes it answer
        // SQLITE_BUSY.
        EXPECT_EQ(sqlite3_exec(other, "UPDATE \"User\" SET \"version\" = \"version\" + 1", nullptr, nullptr, nullptr),
                  SQLITE_OK)
            << read << ": " << sqlite3_errmsg(other);
        // Closed only after the expectation, since the error text belongs to this handle.
        sqlite3_close(other);
    }
}

TEST(ExecutorSqlite, MoreTextsThanAreKeptEachAnswerTheirOwnRows) {
    auto engine = TestEngine::sqlite();
    ASSERT_EQ(errorCode(engine->raw(createTable(Provider::Sqlite))), "");
    for (int i = 1; i <= 3; ++i)
        ASSERT_EQ(
            errorCode(engine->run("mutation {createOneUser(data: {userName: \"u" + std::to_string(i) + "\"}) {id}}")),
            "");
    // Each list length is a text of its own; the kept ones are fewer.
    for (int round = 0; round < 2; ++round) {
        // The ids are 1 to n but only rows 1 to 3 exist, so n = 1 gives one row, n = 2 gives two
        // and n = 150 gives three. The second round asks for the short lists again after many
        // longer ones have come between.
        for (int n = 1; n <= 150; ++n) {
            std::string ids;
            // Blanks alone separate the items, which the query language allows.
            for (int i = 1; i <= n; ++i) ids += std::to_string(i) + " ";
            json rows = engine->run("query {findManyUser(where: {id: {in: [" + ids + "]}}) {id}}");
            EXPECT_EQ(rows["data"]["findManyUser"].size(), std::size_t(std::min(n, 3))) << n << " " << rows.dump();
        }
    }
}

TEST(ExecutorSqlite, RequestsFromManyThreadsAreEachAnsweredOnce) {
    auto engine = TestEngine::sqlite();
    ASSERT_EQ(errorCode(engine->raw(createTable(Provider::Sqlite))), "");
    constexpr int kThreads = 8, kEach = 25;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&engine, &failures, t] {
            for (int i = 0; i < kEach; ++i) {
                // Every name is used once, such as "t3_7", so a reply handed to the wrong thread
                // shows up as a wrong name.
                const std::string name = "t" + std::to_string(t) + "_" + std::to_string(i);
                // The threads call the worker directly and at the same time, which is the
                // situation under test.
                json created = engine->worker().run(
                    parseDocument("mutation {createOneUser(data: {userName: \"" + name + "\"}) {userName}}"));
                json found = engine->worker().run(
                    parseDocument("query {findFirstUser(where: {userName: \"" + name + "\"}) {userName}}"));
                // Threads only count failures here; the expectations follow once all have been
                // joined.
                if (created["data"]["createOneUser"]["userName"] != name ||
                    found["data"]["findFirstUser"]["userName"] != name)
                    ++failures;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures, 0);
    // 8 threads with 25 creations each must leave 200 rows: fewer means a lost request, more means
    // one that ran twice.
    EXPECT_EQ(engine->run("query {findManyUser {id}}")["data"]["findManyUser"].size(), std::size_t(kThreads * kEach));
}

class ExecutorMysql : public testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp keeps the test body from running, so the bodies can rely on a server.
        if (!scratch_.available()) GTEST_SKIP() << "MOLV_TEST_MYSQL_URL is not set";
    }
    MysqlScratch scratch_;
};

TEST_F(ExecutorMysql, RawStatementsAnswerTheirOwnChangeCount) {
    TestEngine engine(Provider::Mysql, scratch_.url());
    expectOwnChangeCounts(engine, Provider::Mysql);
}

TEST_F(ExecutorMysql, AStalledServerFailsTheRequestWithATimeOutAndTheNextOneWorks) {
    Options options;
    options.timeouts = {{"mysqlRead", 1000}, {"mysqlWrite", 1000}, {"mysqlConnect", 1000}};
    TcpProxy relay("127.0.0.1", scratch_.serverPort());
    TestEngine engine(Provider::Mysql, scratch_.url(relay.port()), options);
    ASSERT_EQ(errorCode(engine.raw(createTable(Provider::Mysql))), "");

    // Frozen only now, so that the stall hits a connection that is already in use and not the
    // first connect.
    relay.freeze(true);
    json reply = engine.run("query {findManyUser {id}}");
    // Released before the assertions, because a failed ASSERT leaves the test at once and the last
    // request needs a relay that passes data.
    relay.freeze(false);
    ASSERT_FALSE(reply.contains("hung")) << "the request waited for ever";
    EXPECT_EQ(errorCode(reply), "P1008") << reply.dump();
    EXPECT_NE(errorMessage(reply).find("timed out"), std::string::npos) << errorMessage(reply);

    // The same engine must recover by itself: a connection given up in the middle of a reply is of
    // no use to the next request.
    EXPECT_EQ(errorCode(engine.run("query {findManyUser {id}}")), "");
}

TEST_F(ExecutorMysql, AConnectionThatTheServerDroppedIsMadeAgainBeforeTheNextRequest) {
    enum Drop { Kill, Cut };
    for (Drop drop : {Kill, Cut}) {
        SCOPED_TRACE(drop == Kill ? "KILL" : "cut");
        Options options;
        // With a limit of 0, no idle time is too short for the check, so it runs before the next
        // request without the test having to wait.
        options.timeouts = {{"mysqlIdleCheck", 0}};
        TcpProxy relay("127.0.0.1", scratch_.serverPort());
        TestEngine engine(Provider::Mysql, scratch_.url(relay.port()), options);
        // Both rounds use the same scratch database, so the second would otherwise meet the table
        // and the row that the first one left.
        ASSERT_EQ(errorCode(engine.raw("DROP TABLE IF EXISTS `User`")), "");
        ASSERT_EQ(errorCode(engine.raw(createTable(Provider::Mysql))), "");

        if (drop == Kill)
            scratch_.killSessions();
        else
            relay.cutAll();
        // A write and not a read, because only a write would leave a trace if it were sent twice.
        json created = engine.run("mutation {createOneUser(data: {userName: \"after\"}) {userName}}");
        EXPECT_EQ(errorCode(created), "") << created.dump();
        // Created once: the check runs before the request, never by sending it again.
        json rows = engine.run("query {findManyUser {userName}}");
        EXPECT_EQ(rows["data"]["findManyUser"].size(), 1u) << rows.dump();
    }
}

TEST_F(ExecutorMysql, AServerThatIsGoneIsReportedAsUnreachable) {
    Options options;
    options.timeouts = {{"mysqlIdleCheck", 0}};
    TcpProxy relay("127.0.0.1", scratch_.serverPort());
    TestEngine engine(Provider::Mysql, scratch_.url(relay.port()), options);
    ASSERT_EQ(errorCode(engine.raw(createTable(Provider::Mysql))), "");
    // New connections are refused before the old ones are cut. The other way round, the engine
    // could connect again in between and the query would succeed.
    relay.refuseNew(true);
    relay.cutAll();
    // The code differs from that of a stall: P1001 when no connection can be made, P1008 when one
    // exists but does not answer in time.
    EXPECT_EQ(errorCode(engine.run("query {findManyUser {id}}")), "P1001");
}

} // namespace
} // namespace molv::query_engine
