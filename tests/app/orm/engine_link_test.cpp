// The client against a recording stand-in engine: the exact query texts, the reply rules, the
// schema text and data-source override of both dialects, and the start failures.
#include "app/orm/engine_link.h"
#include "app/orm/off_thread.h"
#include "app/orm/prisma_error.h"
#include "app/orm/retry_rule.h"
#include "app/src/generated/prisma/app_prisma_client.h"
#include "platform/core/translator.h"
#include "platform/engine/settings.h"
#include "tests/app/orm/store_test_env.h"
#include "tests/support/notice_log.h"
#include "tests/support/test_env.h"

#include <QCoroNetworkReply>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTest>
#include <gtest/gtest.h>

namespace molv {
namespace {

using json = nlohmann::ordered_json;

class RecordingEngine : public testing::Test {
protected:
    void SetUp() override {
        test::installFakeEngine(dir_.path());
        qputenv("FAKE_ENGINE_RECORD", dir_.file(QStringLiteral("record.jsonl")).toUtf8());
        qunsetenv("FAKE_ENGINE_ANNOUNCE_PORT");
        reply(json::parse(R"([{"status":200,"body":{"data":{}}}])"));
    }
    void TearDown() override {
        qunsetenv("FAKE_ENGINE_RECORD");
        qunsetenv("FAKE_ENGINE_REPLIES");
    }
    void reply(const json& replies) {
        test::writeFile(dir_.file(QStringLiteral("replies.json")), QByteArray::fromStdString(replies.dump()));
        qputenv("FAKE_ENGINE_REPLIES", dir_.file(QStringLiteral("replies.json")).toUtf8());
    }
    std::vector<json> records() {
        std::vector<json> out;
        for (const QByteArray& line : test::readFile(dir_.file(QStringLiteral("record.jsonl"))).toUtf8().split('\n'))
            if (!line.isEmpty()) out.push_back(json::parse(line.toStdString()));
        return out;
    }
    std::vector<std::string> queries() {
        std::vector<std::string> out;
        for (const json& r : records())
            if (r.contains("request")) out.push_back(r["request"]["query"].get<std::string>());
        return out;
    }
    json start() {
        for (const json& r : records())
            if (r.contains("start")) return r["start"];
        return {};
    }

    test::ProgramDir dir_;
    test::NoRetryWait noWait_;
};

// The stand-in answers {"data": {}}: the operations fail afterwards, only the texts count here.
#define QUIET(statement)                                                                                               \
    try {                                                                                                              \
        statement;                                                                                                     \
    } catch (const PrismaError&) {                                                                                     \
    }

QCoro::Task<QString> findManyOutcome(const AppPrismaClient* c);

QCoro::Task<void> sendExamples(const AppPrismaClient* c) {
    QUIET(co_await c->user().findMany());
    QUIET(co_await c->migrate().create());
    std::vector<std::int64_t> groups{1, 2};
    TbDeviceWhereInput byGroups;
    byGroups.groupId = IntFilter{groups};
    QUIET(co_await c->tbDevice().findMany(byGroups));
    QUIET(co_await c->migrate().update(MigrateUpdateInput{{1}}, MigrateWhereUniqueInput{1}));
    std::vector<std::int64_t> users{4, 5};
    UserWhereInput byIds;
    byIds.id = IntFilter{users};
    QUIET(co_await c->user().deleteMany(byIds));
    QUIET(co_await c->user().update(UserUpdateInput{}, UserWhereUniqueInput{3}));
    UserWhereInput byName;
    byName.userName = StringFilter{QStringLiteral("a\"b\\c\nd 日本")};
    QUIET(co_await c->user().findFirst(byName));
    QString sql = QStringLiteral("CREATE TABLE \"x\" (id INTEGER);\n");
    QUIET(co_await c->executeRaw(sql));
}

TEST_F(RecordingEngine, SendsTheExactTexts) {
    AppPrismaClient client(PrismaProvider::sqlite, QString(), Datasources{QStringLiteral("file:/x/orm.db")});
    test::await(sendExamples(&client));
    const std::vector<std::string> expected{
        "query {findManyUser {id, userName, password, model, type, add_del_flag, edit_flag, group_ids}}",
        "mutation {createOneMigrate {id, version}}",
        "query {findManytb_device(where: {group_id: {in: [1, 2]}}) {id, group_id, name, status, model, interface, sn, "
        "version, "
        "serial_number, baud_rate, parity_check, stop_bit, ip, port, lpt}}",
        "mutation {updateOneMigrate(data: {version: {set: 1}}, where: {id: 1}) {id, version}}",
        "mutation {deleteManyUser(where: {id: {in: [4, 5]}}) {count}}",
        "mutation {updateOneUser(data: {}, where: {id: 3}) {id, userName, password, model, type, add_del_flag, "
        "edit_flag, group_ids}}",
        "query {findFirstUser(where: {userName: {equals: \"a\\\"b\\\\c\\nd 日本\"}}) {id, userName, password, model, "
        "type, "
        "add_del_flag, edit_flag, group_ids}}",
        "mutation {executeRaw(query: \"CREATE TABLE \\\"x\\\" (id INTEGER);\\n\", parameters: \"[]\")}",
    };
    EXPECT_EQ(queries(), expected);
    for (const json& r : records()) {
        if (r.contains("authorization")) {
            EXPECT_EQ(r["authorization"], "Bearer " + start()["env"]["ENGINE_TOKEN"].get<std::string>());
        }
    }
    test::await(client.disconnect());
}

TEST_F(RecordingEngine, StartsWithTheSchemaAndOverrideOfEachDialect) {
    {
        AppPrismaClient sqlite(PrismaProvider::sqlite, QString(),
                               Datasources{QStringLiteral("file:C:\\db dir#1/orm.db")});
        test::await(sqlite.connect());
        const json s = start();
        EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(s["env"]["PRISMA_DML"])),
                  AppPrismaClient::storedSchemaText().toUtf8());
        EXPECT_EQ(
            json::parse(
                QByteArray::fromBase64(QByteArray::fromStdString(s["env"]["OVERWRITE_DATASOURCES"])).toStdString()),
            json::parse(R"([{"name":"db","url":"file:C:\\db dir#1/orm.db"}])"));
        const int port = sqlite.engine()->port();
        EXPECT_EQ(s["args"], json({"--enable-raw-queries", "--enable-metrics", "--enable-open-telemetry", "--port",
                                   std::to_string(port), "--host", "127.0.0.1"}));
        EXPECT_EQ(s["env"]["ENGINE_TOKEN"].get<std::string>().size(), 64u);
        test::await(sqlite.disconnect());
        EXPECT_FALSE(sqlite.engine()->isRunning());
        // The next operation starts a new engine on the same port.
        test::await(findManyOutcome(&sqlite));
        EXPECT_TRUE(sqlite.engine()->isRunning());
        EXPECT_EQ(sqlite.engine()->port(), port);
        test::await(sqlite.disconnect());
    }
    QFile::remove(dir_.file(QStringLiteral("record.jsonl")));
    AppPrismaClient mysql(PrismaProvider::mysql, QStringLiteral("mysql://u%40:p%3A%2F@db.example:3307/fleet_1"));
    test::await(mysql.connect());
    const json s = start();
    const QString schema = QString::fromUtf8(QByteArray::fromBase64(QByteArray::fromStdString(s["env"]["PRISMA_DML"])));
    EXPECT_TRUE(schema.contains(QStringLiteral("datasource db {\n  provider = \"mysql\"\n  url      = "
                                               "\"mysql://u%40:p%3A%2F@db.example:3307/fleet_1\"\n}\n")));
    EXPECT_FALSE(schema.contains(QStringLiteral("env(\"DATABASE_URL\")")));
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(s["env"]["OVERWRITE_DATASOURCES"])), "[]");
    test::await(mysql.disconnect());
}

struct ReplyCase {
    const char* name;
    const char* reply; // {"status", "body"}; a null body sends none
    const char* expected;
};

#define ROW                                                                                                            \
    R"({"id":1,"userName":"a","password":"p","model":"","type":0,"add_del_flag":1,"edit_flag":1,"group_ids":"1"})"
#define BAD_ROW                                                                                                        \
    R"({"id":1,"userName":"a","password":"p","model":"","type":"1","add_del_flag":1,"edit_flag":1,"group_ids":"1"})"

const ReplyCase kReplies[] = {
    {"rows", R"({"status":200,"body":{"data":{"findManyUser":[)" ROW R"(]}}})", "rows 1"},
    {"one error", R"({"status":200,"body":{"errors":[{"error":"raw","user_facing_error":{"message":"shown"}}]}})",
     "shown"},
    {"two errors", R"({"status":200,"body":{"errors":[{"error":"a"},{"error":"b"}]}})", "Multiple exceptions occurred"},
    {"500 without a body", R"({"status":500,"body":null})", "Request failed with status code 500"},
    {"object for a list", R"({"status":200,"body":{"data":{"findManyUser":)" ROW R"(}}})", "Unable to parse response"},
    {"top-level error code", R"({"status":200,"body":{"error_code":"P1001","message":"unreachable"}})", "unreachable"},
    {"data null", R"({"status":200,"body":{"data":null}})", "Unknown error"},
    {"text for an int", R"({"status":200,"body":{"data":{"findManyUser":[)" BAD_ROW R"(]}}})", "type error"},
    {"not an object", R"({"status":200,"body":[]})", "type error"},
};

QCoro::Task<QString> findManyOutcome(const AppPrismaClient* c) {
    try {
        std::vector<User> users = co_await c->user().findMany();
        co_return QStringLiteral("rows %1").arg(users.size());
    } catch (const PrismaTypeError&) {
        co_return QStringLiteral("type error");
    } catch (const PrismaError& e) {
        co_return e.message();
    }
}

TEST_F(RecordingEngine, HandlesRepliesByTheRules) {
    for (const ReplyCase& c : kReplies) {
        reply(json::array({json::parse(c.reply)}));
        AppPrismaClient client(PrismaProvider::sqlite, QString(), Datasources{QStringLiteral("file:/x/orm.db")});
        EXPECT_EQ(test::await(findManyOutcome(&client)).toStdString(), c.expected) << c.name;
        test::await(client.disconnect());
    }
    EXPECT_TRUE(test::NoRetryWait::pauses().empty()) << "errors that the engine reports are not retried";
}

// A user row per id, the last one with a text for an int when `lastBad`.
json userRows(int count, bool lastBad) {
    json rows = json::array();
    for (int id = 1; id <= count; ++id) {
        json row = json::parse(ROW);
        row["id"] = id;
        row["userName"] = "user " + std::to_string(id);
        if (lastBad && id == count) row["type"] = "1";
        rows.push_back(std::move(row));
    }
    return rows;
}

QCoro::Task<QString> namesOutcome(const AppPrismaClient* c) {
    try {
        const std::vector<User> users = co_await c->user().findMany();
        QStringList names;
        for (const User& u : users) names << QStringLiteral("%1:%2").arg(u.id).arg(u.userName);
        co_return names.join(u',');
    } catch (const PrismaTypeError&) {
        co_return QStringLiteral("type error");
    } catch (const PrismaError& e) {
        co_return e.message();
    }
}

// Replies of thousands of rows are parsed and made into records on the decode worker: the same
// records in the same order, and the same errors, as a small reply gives.
TEST_F(RecordingEngine, LargeRepliesGiveTheSameRecordsAndErrors) {
    constexpr int kRows = 3000;
    QStringList names;
    for (int id = 1; id <= kRows; ++id) names << QStringLiteral("%1:user %1").arg(id);
    const struct {
        const char* name;
        json body;
        QString expected;
    } cases[] = {
        {"rows", json{{"data", {{"findManyUser", userRows(kRows, false)}}}}, names.join(u',')},
        {"the last row with a text for an int", json{{"data", {{"findManyUser", userRows(kRows, true)}}}},
         QStringLiteral("type error")},
        {"a list for the reply object", userRows(kRows, false), QStringLiteral("type error")},
        {"an error beside the rows",
         json{{"data", {{"findManyUser", userRows(kRows, false)}}},
              {"errors", json::array({json{{"error", "raw"}, {"user_facing_error", {{"message", "shown"}}}}})}},
         QStringLiteral("shown")},
    };
    for (const auto& c : cases) {
        ASSERT_GT(c.body.dump().size(), size_t(off_thread::kInlineBytes)) << c.name;
        reply(json::array({json{{"status", 200}, {"body", c.body}}}));
        AppPrismaClient client(PrismaProvider::sqlite, QString(), Datasources{QStringLiteral("file:/x/orm.db")});
        EXPECT_EQ(test::await(namesOutcome(&client)), c.expected) << c.name;
        test::await(client.disconnect());
    }
}

QCoro::Task<QString> createOutcome(const AppPrismaClient* c) {
    try {
        co_await c->user().create(UserCreateInput{});
        co_return QStringLiteral("created");
    } catch (const PrismaError& e) {
        co_return e.message();
    }
}

TEST_F(RecordingEngine, CreateWithoutARowNamesTheTable) {
    reply(json::parse(R"([{"status":200,"body":{"data":{"createOneUser":null}}}])"));
    AppPrismaClient client(PrismaProvider::sqlite, QString(), Datasources{QStringLiteral("file:/x/orm.db")});
    EXPECT_EQ(test::await(createOutcome(&client)), QStringLiteral("Not found OutputTypeRefType.string(value: User)"));
    test::await(client.disconnect());
}

QCoro::Task<QString> timeoutOutcome(const AppPrismaClient* c, bool mutation) {
    try {
        if (mutation)
            co_await c->user().create(UserCreateInput{});
        else
            co_await c->user().findMany();
        co_return QStringLiteral("answered");
    } catch (const PrismaTimeoutError& e) {
        co_return e.message();
    } catch (const PrismaError& e) {
        co_return QStringLiteral("other error: ") + e.message();
    }
}

TEST_F(RecordingEngine, AStalledEngineFailsTheRequestOnceItsTimeIsUp) {
    reply(json::parse(R"([{"stall":true}])"));
    Settings::instance().setTimeoutMs(QStringLiteral("prismaQuery"), 300);
    for (const bool mutation : {false, true}) {
        QFile::remove(dir_.file(QStringLiteral("record.jsonl")));
        test::NoRetryWait::pauses().clear();
        AppPrismaClient client(PrismaProvider::sqlite, QString(), Datasources{QStringLiteral("file:/x/orm.db")});
        EXPECT_EQ(test::await(timeoutOutcome(&client, mutation)),
                  QStringLiteral("The query engine did not answer within 0.3 s"))
            << "mutation " << mutation;
        // Sent once and not again: a mutation may already have been carried out.
        EXPECT_EQ(queries().size(), 1u) << "mutation " << mutation;
        EXPECT_TRUE(test::NoRetryWait::pauses().empty()) << "mutation " << mutation;
        test::await(client.disconnect());
    }
    Settings::instance().setTimeoutMs(QStringLiteral("prismaQuery"), 30000);
}

// A request that the stop cut off ends at once with a message, a mutation too (without the stop
// failing it, its task would wait for the dead engine's socket to close); neither is sent again.
TEST_F(RecordingEngine, ARequestCutOffByTheStopIsNotTriedAgain) {
    reply(json::parse(R"([{"stall":true}])"));
    for (const bool mutation : {false, true}) {
        QFile::remove(dir_.file(QStringLiteral("record.jsonl")));
        test::NoRetryWait::pauses().clear();
        AppPrismaClient client(PrismaProvider::sqlite, QString(), Datasources{QStringLiteral("file:/x/orm.db")});
        QCoro::Task<QString> pending = timeoutOutcome(&client, mutation);
        ASSERT_TRUE(QTest::qWaitFor([&] { return queries().size() == 1; }, 30000));
        EXPECT_EQ(client.engine()->sendsInFlight(), 1);
        test::await(client.disconnect());
        EXPECT_EQ(test::await(std::move(pending)), QStringLiteral("other error: The query engine was stopped"))
            << "mutation " << mutation;
        EXPECT_EQ(client.engine()->sendsInFlight(), 0);
        EXPECT_TRUE(test::NoRetryWait::pauses().empty()) << "mutation " << mutation;
        EXPECT_EQ(queries().size(), 1u) << "mutation " << mutation;
    }
}

TEST_F(RecordingEngine, ReadinessNeedsTheChildsOwnStartupLine) {
    qputenv("FAKE_ENGINE_ANNOUNCE_PORT", "1");
    Settings::instance().setTimeoutMs(QStringLiteral("prismaStartupLine"), 50);
    AppPrismaClient client(PrismaProvider::sqlite, QString(), Datasources{QStringLiteral("file:/x/orm.db")});
    EXPECT_EQ(test::await(createOutcome(&client)), QStringLiteral("Cannot start the query engine"));
    EXPECT_EQ(test::NoRetryWait::pauses().size(), 9u);
    EXPECT_FALSE(client.engine()->isRunning());
}

// The port picked for the engine can be taken by another program before the engine binds it: the
// engine is started again on another port and the query gets its answer.
TEST_F(RecordingEngine, AnEngineWhosePortWasTakenIsStartedOnAnother) {
    qputenv("FAKE_ENGINE_PORT_TAKEN", "1");
    reply(json::parse(R"([{"status":200,"body":{"data":{"findManyUser":[)" ROW R"(]}}}])"));
    AppPrismaClient client(PrismaProvider::sqlite, QString(), Datasources{QStringLiteral("file:/x/orm.db")});
    EXPECT_EQ(test::await(findManyOutcome(&client)), QStringLiteral("rows 1"));
    qunsetenv("FAKE_ENGINE_PORT_TAKEN");
    std::vector<std::string> ports;
    for (const json& r : records())
        if (r.contains("start")) ports.push_back(r["start"]["args"][4].get<std::string>());
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_NE(ports[0], ports[1]);
    EXPECT_EQ(std::to_string(client.engine()->port()), ports[1]);
    EXPECT_EQ(queries().size(), 1u);
    test::await(client.disconnect());
}

class EngineStart : public testing::Test {
protected:
    test::ProgramDir dir_;
    test::NoRetryWait noWait_;
};

TEST_F(EngineStart, MissingProgramGivesTheExactMessage) {
    AppPrismaClient client(PrismaProvider::sqlite, QString(), Datasources{QStringLiteral("file:/x/orm.db")});
    EXPECT_EQ(test::await(createOutcome(&client)),
              QStringLiteral("Cannot find the query engine binary (Basename: query-engine-windows.exe)"));
    EXPECT_FALSE(client.engine()->isRunning());
}

TEST_F(EngineStart, ChildThatExitsFailsAtOnce) {
    test::installEngineScript(dir_.path(), "#!/bin/sh\nexit 3\n");
    AppPrismaClient client(PrismaProvider::sqlite, QString(), Datasources{QStringLiteral("file:/x/orm.db")});
    EXPECT_EQ(test::await(createOutcome(&client)), QStringLiteral("Cannot start the query engine"));
    EXPECT_TRUE(test::NoRetryWait::pauses().empty());
}

TEST_F(EngineStart, UnsafeMysqlAddressNeverStarts) {
    test::installEngine(dir_.path());
    AppPrismaClient client(PrismaProvider::mysql, QStringLiteral("mysql://u:p@host\"\n}\nmodel X {/db"));
    EXPECT_EQ(test::await(createOutcome(&client)), QStringLiteral("The MySQL database address is not valid"));
    EXPECT_FALSE(client.schemaText().contains(QStringLiteral("model X")));
    EXPECT_FALSE(client.engine()->isRunning());
}

QCoro::Task<int> postWithToken(int port, QByteArray authorization) {
    QNetworkAccessManager nam;
    nam.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    if (!authorization.isEmpty()) request.setRawHeader("Authorization", authorization);
    QNetworkReply* reply = nam.post(request, QByteArray(R"({"query":"query {findManyUser {id}}","variables":{}})"));
    co_await qCoro(reply).waitForFinished();
    reply->deleteLater();
    co_return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

TEST_F(EngineStart, EngineAnswersOnlyItsOwnClient) {
    test::installEngine(dir_.path());
    AppPrismaClient client(PrismaProvider::sqlite, QString(),
                           Datasources{QStringLiteral("file:") + dir_.file(QStringLiteral("orm.db"))});
    test::await(client.connect());
    EXPECT_EQ(test::await(postWithToken(client.engine()->port(), {})), 401);
    EXPECT_EQ(test::await(postWithToken(client.engine()->port(), "Bearer wrong")), 401);
    test::await(client.disconnect());
}

// An engine whose process died under a query is stopped: the query's next attempt starts a new one
// on the link's port and gets its answer, under the overlay that a store call longer than a moment
// shows. Without the program to start, the operator hears that the store is gone.
TEST_F(RecordingEngine, AnEngineThatDiedIsStartedAgainOnItsPortByTheNextAttempt) {
    reply(json::parse(R"([{"exit":true},{"status":200,"body":{"data":{"findManyUser":[)" ROW R"(]}}}])"));
    Settings::instance().setTimeoutMs(QStringLiteral("prismaBusyAfter"), 0);
    test::NoticeLog notices;
    AppPrismaClient client(PrismaProvider::sqlite, QString(), Datasources{QStringLiteral("file:/x/orm.db")});
    EXPECT_EQ(test::await(findManyOutcome(&client)), QStringLiteral("rows 1"));
    std::vector<json> starts;
    for (const json& r : records())
        if (r.contains("start")) starts.push_back(r["start"]);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0]["args"], starts[1]["args"]) << "the same port";
    EXPECT_EQ(queries().size(), 2u);
    EXPECT_TRUE(client.engine()->isRunning());
    EXPECT_EQ(notices.waitLabels, QStringList{tr(QStringLiteral("dbWaiting"))});
    EXPECT_FALSE(notices.waiting);
    EXPECT_TRUE(notices.notices.isEmpty()) << notices.notices.join(u'\n').toStdString();
    test::await(client.disconnect());

    QFile::remove(dir_.file(QStringLiteral("record.jsonl.exited")));
    test::await(client.connect());
    test::installEngineScript(dir_.path(), "#!/bin/sh\nexit 3\n");
    EXPECT_EQ(test::await(findManyOutcome(&client)), QStringLiteral("Cannot start the query engine"));
    EXPECT_EQ(notices.notices, QStringList{tr(QStringLiteral("dbEngineLost"))});
    EXPECT_FALSE(notices.waiting);
}

// A store that does not answer shows the overlay from the moment on until the call ends.
TEST_F(RecordingEngine, AStoreCallLongerThanAMomentShowsTheOverlayUntilItEnds) {
    reply(json::parse(R"([{"stall":true}])"));
    Settings::instance().setTimeoutMs(QStringLiteral("prismaBusyAfter"), 50);
    Settings::instance().setTimeoutMs(QStringLiteral("prismaQuery"), 60000);
    AppPrismaClient client(PrismaProvider::sqlite, QString(), Datasources{QStringLiteral("file:/x/orm.db")});
    test::await(client.connect());
    test::NoticeLog notices;
    QCoro::Task<QString> pending = timeoutOutcome(&client, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return notices.waiting; }, 30000));
    EXPECT_EQ(notices.waitLabels, QStringList{tr(QStringLiteral("dbWaiting"))});
    test::await(client.disconnect());
    EXPECT_EQ(test::await(std::move(pending)), QStringLiteral("other error: The query engine was stopped"));
    EXPECT_FALSE(notices.waiting);
}

// The engine's replies are outside JSON too: one nested past the bound is no JSON (a transport
// failure, tried again), one of very many members is read.
TEST_F(RecordingEngine, AReplyNestedTooDeeplyIsNoJsonAndAWideOneIsRead) {
    const std::string deep =
        R"({"data":{"findManyUser":[)" + std::string(100000, '[') + std::string(100000, ']') + "]}}";
    std::string wide = R"({"data":{"findManyUser":[]})";
    for (int i = 0; i < 80000; ++i) wide += ",\"m" + std::to_string(i) + "\":0";
    wide += "}";
    reply(json::array({json{{"status", 200}, {"raw", deep}}}));
    AppPrismaClient client(PrismaProvider::sqlite, QString(), Datasources{QStringLiteral("file:/x/orm.db")});
    EXPECT_EQ(test::await(findManyOutcome(&client)),
              QStringLiteral("The query engine answered with a body that is not JSON"));
    EXPECT_EQ(queries().size(), std::size_t(retry_rule::kAttempts));
    test::await(client.disconnect());
    reply(json::array({json{{"status", 200}, {"raw", wide}}}));
    EXPECT_EQ(test::await(findManyOutcome(&client)), QStringLiteral("rows 0"));
    test::await(client.disconnect());
}

} // namespace
} // namespace molv
