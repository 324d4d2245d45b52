// The engine's parsers: query texts, schema text, data-source addresses and the one-statement rule.
#include "platform/query_engine/datasource_url.h"
#include "platform/query_engine/engine_error.h"
#include "platform/query_engine/options.h"
#include "platform/query_engine/query_document.h"
#include "platform/query_engine/raw_statement.h"
#include "platform/query_engine/schema.h"
#include "platform/query_engine/sql_builder.h"

#include <QByteArray>
#include <gtest/gtest.h>

namespace molv::query_engine {
namespace {

using json = nlohmann::ordered_json;

// Calls each parser directly, with no engine, server or database running. Refusals come in two
// forms: parseDocument, parseSchema and SqlBuilder throw, while parseOptions, readEnvironment and
// parseDatasourceUrl return an empty optional, the first two of these with an error text. kSchema
// feeds the schema, start-up and SQL tests, so a change to its User model reaches all of them. The
// start-up tests change the environment of the test process itself and put it back before they
// end.
TEST(QueryDocument, ParsesValuesOfEveryKind) {
    Operation op = parseDocument(
        R"(mutation {createOneUser(data: {userName: "q\"b\\s\/\n\t\u00e9\ud83d\ude00 日本", n: -12, ok: true, none: null,
           list: [1, [2], {a: "}"}], nested: {x: {y: 3}}}) {id, userName}})");
    EXPECT_TRUE(op.mutation);
    EXPECT_EQ(op.field, "createOneUser");
    EXPECT_EQ(op.args["data"].dump(), json::parse(R"({"userName":"q\"b\\s/\n\té😀 日本","n":-12,"ok":true,"none":null,
        "list":[1,[2],{"a":"}"}],"nested":{"x":{"y":3}}})")
                                          .dump());
    EXPECT_EQ(op.selection, (std::vector<std::string>{"id", "userName"}));
}

TEST(QueryDocument, RefusesMalformedTexts) {
    // The double backslashes reach the parser as escapes for it to judge, while the \n in the
    // "raw" case is already a real line break when it gets there.
    const char* bad[] = {
        "query {findManyUser(where: {a: \"open}) {id}}", // unterminated text
        "query {f(a: \"\\ud83d\")}", // lone high surrogate
        "query {f(a: \"\\ude00\")}", // lone low surrogate
        "query {f(a: \"bad \\x escape\")}",
        "query {f(a: \"raw\nline\")}", // control character not escaped
        "query {f(a: 1, a: 2)}",
        "query {f(a: 99999999999999999999)}",
        "query {f(a: [1, 2)}",
        "query {f} trailing",
        "subscription {f}",
    };
    for (const char* text : bad) EXPECT_THROW(parseDocument(text), EngineError) << text;
    // The 100 lists are all closed properly, so only a limit on depth can refuse this text.
    std::string deep = "query {f(a: " + std::string(100, '[') + std::string(100, ']') + ")}";
    EXPECT_THROW(parseDocument(deep), EngineError);
}

// Many arguments or keys, with one name given twice at the very end when duplicate is set.
std::string manyNames(bool object, bool duplicate) {
    std::string text = object ? "query {f(data: {" : "query {f(";
    // Comparing each new name with all earlier ones would take about five billion comparisons at
    // this size, so a slow duplicate check shows up as a very slow test.
    const int n = 100000;
    for (int i = 0; i < n; ++i) text += "n" + std::to_string(i) + ": " + std::to_string(i) + " ";
    // Repeats the last name, n99999, so the duplicate is found only after all the others have been
    // read.
    if (duplicate) text += "n" + std::to_string(n - 1) + ": 0";
    return text + (object ? "})}" : ")}");
}

TEST(QueryDocument, EachNameOnceAmongManyArgumentsAndKeys) {
    for (bool object : {false, true}) {
        EXPECT_THROW(parseDocument(manyNames(object, true)), EngineError) << object;
        Operation op = parseDocument(manyNames(object, false));
        // The same names are read as keys of the data object in one round and as arguments of the
        // field in the other.
        const json& names = object ? op.args["data"] : op.args;
        ASSERT_EQ(names.size(), 100000u) << object;
        EXPECT_EQ(names.back(), 99999) << object;
        EXPECT_EQ(names["n12345"], 12345) << object;
    }
}

const char* const kSchema = R"(generator client {
  provider = "x"
}

datasource db {
  provider = "mysql"
  url      = env("DATABASE_URL")
}

model User {
  id       Int     @id @default(autoincrement())
  userName String  @unique
  note     String?
  version  Int     @default(0)
}
)";

TEST(Schema, ReadsModelsAndDatasource) {
    Schema s = parseSchema(kSchema);
    EXPECT_EQ(s.datasource.provider, Provider::Mysql);
    EXPECT_EQ(s.datasource.urlEnv, "DATABASE_URL");
    const Model* user = s.model("User");
    ASSERT_NE(user, nullptr);
    EXPECT_TRUE(user->field("id")->autoincrement);
    EXPECT_TRUE(user->field("userName")->unique);
    EXPECT_TRUE(user->field("note")->optional);
    EXPECT_EQ(*user->field("version")->defaultValue, 0);
    EXPECT_THROW(parseSchema("datasource db {\n  provider = \"oracle\"\n  url = \"x\"\n}\n"), SchemaError);
    // This text has neither a datasource nor a field marked @id.
    EXPECT_THROW(parseSchema("model X {\n  a Int\n}\n"), SchemaError);
}

TEST(Startup, RefusesToServeWithoutAToken) {
    // The set flag is kept beside the value because the value alone does not tell an unset
    // variable from an empty one.
    struct Saved {
        const char* name;
        bool set;
        QByteArray value;
    } saved[] = {{"PRISMA_DML", qEnvironmentVariableIsSet("PRISMA_DML"), qgetenv("PRISMA_DML")},
                 {"ENGINE_TOKEN", qEnvironmentVariableIsSet("ENGINE_TOKEN"), qgetenv("ENGINE_TOKEN")}};
    qputenv("PRISMA_DML", QByteArray(kSchema).toBase64());
    struct Case {
        const char* name;
        // No value means the variable is removed, an empty one that it is set to nothing. Both
        // must be refused.
        std::optional<QByteArray> token;
        bool starts;
    } cases[] = {{"unset", std::nullopt, false}, {"empty", QByteArray(), false}, {"given", QByteArray("t0k3n"), true}};
    for (const Case& c : cases) {
        if (c.token)
            qputenv("ENGINE_TOKEN", *c.token);
        else
            qunsetenv("ENGINE_TOKEN");
        std::string error;
        std::optional<Startup> startup = readEnvironment(Options{}, error);
        EXPECT_EQ(startup.has_value(), c.starts) << c.name;
        if (startup)
            EXPECT_EQ(startup->token, "t0k3n");
        else
            EXPECT_NE(error.find("ENGINE_TOKEN"), std::string::npos) << c.name << ": " << error;
    }
    // The loop above uses EXPECT and not ASSERT, so a failed check does not skip this restoring.
    for (const Saved& v : saved) {
        if (v.set)
            qputenv(v.name, v.value);
        else
            qunsetenv(v.name);
    }
}

TEST(Options, TakesLoopbackHostsAndWholePortNumbersOnly) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
    } cases[] = {
        {{"--host", "127.0.0.1"}, true},
        {{"--host", "127.8.9.10"}, true},
        {{"--host", "::1"}, true},
        {{"--host", "localhost"}, true},
        {{"--host", "::ffff:127.0.0.1"}, true},
        {{"--host", "10.0.0.1"}, false},
        {{"--host", "0.0.0.0"}, false},
        {{"--host", "::"}, false},
        {{"--host", "::2"}, false},
        {{"--host", "a.example"}, false},
        {{"--port", "0"}, true},
        {{"--port", "65535"}, true},
        {{"--port", "65536"}, false},
        {{"--port", "-1"}, false},
        {{"--port", "80x"}, false},
        {{"--port", ""}, false},
        {{"--port"}, false},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(parseOptions(c.args, error).has_value(), c.ok) << c.args.back() << " " << error;
    }
}

// Sets environment variables for a scope and puts back what was there.
class ScopedEnvironment {
public:
    void set(const char* name, const QByteArray& value) {
        // Saved on every call, before the variable is overwritten. The name is kept as a pointer,
        // so it must outlive this object, as a literal does.
        saved_.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        qputenv(name, value);
    }
    ~ScopedEnvironment() {
        // Undone backwards, because a name may be set more than once. If X is replaced by A and
        // then by B, the saved values are X and A; going backwards ends with X, going forwards
        // would leave A.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->set)
                qputenv(it->name, it->value);
            else
                qunsetenv(it->name);
        }
    }

private:
    struct Saved {
        const char* name;
        bool set;
        QByteArray value;
    };
    std::vector<Saved> saved_;
};

TEST(Startup, ReadsTheSchemaAsBase64WithOrWithoutPaddingAndRefusesOtherText) {
    ScopedEnvironment env;
    env.set("ENGINE_TOKEN", "t0k3n");
    // One of the three lengths needs padding.
    for (const char* tail : {"", "\n", "\n\n"}) {
        // The tails give three successive lengths, so the remainders 0, 1 and 2 on division by 3
        // all occur, for which base64 ends in no, two or one padding sign.
        QByteArray encoded = (QByteArray(kSchema) + tail).toBase64();
        for (bool padded : {true, false}) {
            env.set("PRISMA_DML", padded ? encoded : QByteArray(encoded).replace('=', ""));
            std::string error;
            std::optional<Startup> startup = readEnvironment(Options{}, error);
            // ASSERT, because the next line reads through the optional.
            ASSERT_TRUE(startup) << padded << " " << error;
            EXPECT_NE(startup->schema.model("User"), nullptr);
        }
    }
    // The first has signs outside the alphabet, the second has data after the padding, and the
    // third has padding after a group of four that is already full.
    for (const QByteArray& bad : {QByteArray("not base64!"), QByteArray("QQ=A"), QByteArray("QUJD=")}) {
        env.set("PRISMA_DML", bad);
        std::string error;
        EXPECT_FALSE(readEnvironment(Options{}, error)) << bad.toStdString();
        EXPECT_NE(error.find("PRISMA_DML"), std::string::npos) << bad.toStdString() << " " << error;
    }
}

TEST(SqlBuilder, QuotesBindsAndAvoidsEmptyLists) {
    Schema s = parseSchema(kSchema);
    const Model& user = *s.model("User");
    SqlBuilder mysql(Provider::Mysql), sqlite(Provider::Sqlite);
    // MySQL does not accept IN (). The empty list becomes a condition that is never true, so the
    // DELETE removes nothing; leaving the condition out would remove every row.
    Statement none = mysql.deleteWhere(user, json::parse(R"({"id": {"in": []}})"));
    EXPECT_EQ(none.sql, "DELETE FROM `User` WHERE 1 = 0");
    // The last argument asks for one row, which adds the ORDER BY and LIMIT 1. The quote in the
    // value stays in the binds and never enters the SQL text.
    Statement find =
        sqlite.select(user, {user.field("id")}, json::parse(R"({"userName": {"equals": "x' OR 1=1"}})"), true);
    EXPECT_EQ(find.sql, R"(SELECT "id" FROM "User" WHERE "userName" = ? ORDER BY "id" LIMIT 1)");
    EXPECT_EQ(find.binds, std::vector<json>{"x' OR 1=1"});
    // An empty change leaves nothing to put after SET, so there is no statement at all.
    EXPECT_FALSE(mysql.update(user, json::object(), 1).has_value());
    EXPECT_EQ(mysql.update(user, json::parse(R"({"version": {"divide": 2}})"), 1)->sql,
              "UPDATE `User` SET `version` = `version` DIV ? WHERE `id` = ?");
    EXPECT_THROW(mysql.update(user, json::parse(R"({"version": {"divide": 0}})"), 1), EngineError);
    // Column names cannot be bound and go into the text itself, so a name that the model does not
    // have is refused.
    EXPECT_THROW(mysql.select(user, {}, json::parse(R"({"evil\"": {"equals": 1}})"), false), EngineError);
    EXPECT_THROW(mysql.select(user, {}, json::parse(R"({"version": {"equals": "1"}})"), false), EngineError);
    EXPECT_THROW(mysql.insert(user, json::parse(R"({"note": "n"})")), EngineError); // userName is required
}

TEST(DatasourceUrl, ReadsBothForms) {
    // Everything after "file:" is the path as it stands: the blank, the # and the %20 are not
    // decoded.
    auto file = parseDatasourceUrl("file:C:\\data dir\\#1%20/orm.db");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->path, "C:\\data dir\\#1%20/orm.db");
    // Here user and password are percent-decoded, which lets them hold signs such as @, : and /
    // that otherwise divide the address. The brackets around the IPv6 host are dropped.
    auto my = parseDatasourceUrl("mysql://us%40r:p%3A%2F%25w@[::1]:3307/fleet");
    ASSERT_TRUE(my);
    EXPECT_EQ(my->user, "us@r");
    EXPECT_EQ(my->password, "p:/%w");
    EXPECT_EQ(my->host, "::1");
    EXPECT_EQ(my->port, 3307);
    EXPECT_EQ(my->database, "fleet");
    for (const char* bad :
         {"postgres://x", "mysql://u:p@host:0/db", "mysql://u:p@host:70000", "mysql://u:%zz@h/db", "file:"})
        EXPECT_FALSE(parseDatasourceUrl(bad)) << bad;
}

TEST(RawStatement, AllowsOneStatementOnly) {
    // Semicolons inside quotes, and comments or blanks after the last one, do not start a second
    // statement. In the final case MySQL reads \' as a quote within the text, which therefore runs
    // on to the last quote and makes the whole a single SELECT.
    struct Case {
        const char* sql;
        bool single;
    } cases[] = {
        {"-- CreateTable\nCREATE TABLE \"a\" (x INTEGER);\n  ", true},
        {"INSERT INTO t VALUES ('a;b', \"c;d\", `e;f`);", true},
        {"SELECT 1; -- trailing comment", true},
        {"INSERT INTO t VALUES ('it''s; fine')", true},
        {"SELECT 1; SELECT 2", false},
        {"SELECT 1;\nDROP TABLE User;", false},
        {"SELECT '\\'; DROP TABLE x; --'", true},
    };
    for (const Case& c : cases) EXPECT_EQ(isSingleStatement(c.sql, Provider::Mysql), c.single) << c.sql;
    // A comment after the semicolon must not hide the statement that follows it.
    EXPECT_FALSE(isSingleStatement("SELECT 1; /* x */ SELECT 2", Provider::Sqlite));
}

} // namespace
} // namespace molv::query_engine
