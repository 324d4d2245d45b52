/*
 * Exercises the opening of app.db through GlobalDB: a new file gets tables and seed rows, an
 * existing one keeps its content, and bad seeds or a failed opening harm no more than they must.
 * Seeds may still be on their way when database() answers, so the tests call settle() before they
 * count rows. Results are mostly read through the fixture's separate read-only connection, which
 * sees what has reached the file. GlobalDB is shared, so the fixture resets it around each test.
 */
#include "app/databases/global_db.h"

#include "tests/app/databases/app_db_fixture.h"

#include <QFile>
#include <nlohmann/json.hpp>

namespace molv {
namespace {

using test::await;
using Json = nlohmann::ordered_json;

// In order of creation, because tables() sorts by the rowid of sqlite_master and the lists are
// compared element by element.
const QStringList kTables{"tb_fun",  "tb_menu",  "tb_menu_fun", "tb_model", "tb_printer", "tb_printer_menu",
                          "tb_test", "tb_group", "tb_device",   "tb_user",  "tb_logs"};
const QStringList kSeeded{"tb_fun", "tb_printer", "tb_model", "tb_menu_fun", "tb_menu", "tb_printer_menu"};

// The expected counts come from the asset itself, so changing the seed data needs no change here.
int assetRows(const QString& table) {
    const QString text = test::readFile(QStringLiteral(MOLV_TEST_DATA_DIR "/assets/") + table + ".json");
    return int(Json::parse(text.toStdString())["RECORDS"].size());
}

class GlobalDbTest : public test::AppDbTest {
protected:
    QStringList tables() const {
        // SQLite adds sqlite_sequence by itself when a table uses AUTOINCREMENT, so it is left out
        // of the comparison.
        return query(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence' ORDER BY rowid");
    }
    // Runs on the database's own connection. foreign_keys is a setting of the connection and is
    // not stored in the file, so query() would report its own value; user_version is in the file
    // and can be read either way.
    static std::int64_t pragma(const std::shared_ptr<AppDatabase>& db, const char* name) {
        return await(db->worker().run<std::int64_t>(
            [name](SqliteConnection& c) { return c.queryInteger(QStringLiteral("PRAGMA ") + name); }));
    }
    // A private copy of the built seed assets, to spoil one of them.
    QString assetCopy() {
        const QString copy = dir.file("assets");
        QDir().mkpath(copy);
        for (const QString& t : kSeeded)
            QFile::copy(QStringLiteral(MOLV_TEST_DATA_DIR "/assets/") + t + ".json", copy + "/" + t + ".json");
        // The root is the folder that holds "assets", not that folder itself. The fixture's
        // TearDown resets it.
        assets::setRootForTests(dir.path());
        return copy;
    }
};

TEST_F(GlobalDbTest, FirstStartCreatesTheTablesAndStoresTheSeeds) {
    const auto db = await(GlobalDB::instance().database());
    settle(db);
    EXPECT_EQ(tables(), kTables);
    EXPECT_EQ(query("PRAGMA user_version"), QStringList{"1"});
    EXPECT_EQ(pragma(db, "foreign_keys"), 1);
    for (const QString& t : kSeeded) {
        // Without this check an empty asset would let the next line pass as 0 == 0.
        EXPECT_GT(assetRows(t), 0) << t.toStdString();
        EXPECT_EQ(count(t), assetRows(t)) << t.toStdString();
    }
    EXPECT_EQ(count("tb_logs"), 0);
    // The seed rows use every form their converters accept: missing texts and NULL members.
    EXPECT_EQ(query("SELECT remark FROM tb_printer WHERE id = 2"), QStringList{""});
    EXPECT_EQ(query("SELECT fun_sign FROM tb_fun WHERE id = 3"), QStringList{"<null>"});
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    // Later calls answer the same database.
    EXPECT_EQ(await(GlobalDB::instance().database()), db);
}

TEST_F(GlobalDbTest, ANewFileAndItsFolderAreOwnerOnly) {
    // Under mask 022 ordinary creation gives 0644 for a file and 0755 for a folder, so the 0600
    // and 0700 expected below cannot come from the defaults.
    test::CreationMask mask(0022);
    const auto db = await(GlobalDB::instance().database());
    settle(db);
    EXPECT_EQ(count("tb_menu"), assetRows("tb_menu")); // the seeds still went in
    EXPECT_EQ(test::modeOf(dbPath()), 0600);
    EXPECT_EQ(test::modeOf(dir.file("molvLinkDatabases")), 0700);
}

TEST_F(GlobalDbTest, ExistingFileIsLeftUnchanged) {
    {
        // The file has to exist before the first database() call. It holds a single table and is
        // already at user_version 1, so a table or seed added by the opening would show up below.
        QDir().mkpath(dir.file("molvLinkDatabases"));
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(dbPath().toUtf8().constData(), &raw), SQLITE_OK);
        sqlite3_exec(
            raw,
            "CREATE TABLE `tb_logs` (`id` INTEGER PRIMARY KEY, `user` TEXT, `content` TEXT, `created_at` INTEGER);"
            "INSERT INTO tb_logs VALUES (1, 'old', 'kept', 5); PRAGMA user_version = 1;",
            nullptr, nullptr, nullptr);
        sqlite3_close(raw);
    }
    QFile before(dbPath());
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    // Read after the raw connection is closed and before GlobalDB opens the file. Comparing bytes
    // also catches changes that a query on the tables would miss, such as a rewritten header.
    const QByteArray bytes = before.readAll();

    const auto db = await(GlobalDB::instance().database());
    EXPECT_EQ(pragma(db, "foreign_keys"), 1);
    const auto rows = await(db->logsDao().findAll());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].content, QStringLiteral("kept"));
    settle(db);
    EXPECT_EQ(tables(), QStringList{"tb_logs"});
    EXPECT_EQ(test::readFile(dbPath()).toLatin1().size(), bytes.size());
    QFile after(dbPath());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(GlobalDbTest, ExistingEmptyFileGetsTheTablesButNoSeeds) {
    QDir().mkpath(dir.file("molvLinkDatabases"));
    // SQLite takes a zero-byte file as an empty database with user_version 0. The tables are
    // therefore still created, but the file is not new, so the seeds stay out.
    test::writeFile(dbPath(), {});
    const auto db = await(GlobalDB::instance().database());
    settle(db);
    EXPECT_EQ(tables(), kTables);
    for (const QString& t : kSeeded) EXPECT_EQ(count(t), 0) << t.toStdString();
}

TEST_F(GlobalDbTest, BadSeedRowsFailAloneAndTheOthersAreStored) {
    const QString assets = assetCopy();
    // The second row repeats id 1 and is refused by SQLite's UNIQUE check, after which id 2 still
    // has to be stored.
    test::writeFile(assets + "/tb_fun.json", R"({"RECORDS":[
        {"id":1,"instructions_type":"V1","fun_name":"a","fun_code":"getval","type":"1","create_time":1,"update_time":1},
        {"id":1,"instructions_type":"V1","fun_name":"again","fun_code":"getval","type":"1","create_time":1,"update_time":1},
        {"id":2,"instructions_type":"V1","fun_name":"b","fun_code":"setval","type":"1","create_time":1,"update_time":1}]})");
    // Row B has a numeric id, which the model converter refuses, so this failure arises before SQL
    // is involved.
    test::writeFile(assets + "/tb_model.json", R"({"RECORDS":[
        {"model":"A","id":"1","instructions_type":"V1","create_time":"1","update_time":"1"},
        {"model":"B","id":3,"instructions_type":"V1","create_time":"1","update_time":"1"},
        {"model":"C","id":"4","instructions_type":"V1","create_time":"1","update_time":"1"}]})");

    const auto db = await(GlobalDB::instance().database());
    settle(db);
    EXPECT_EQ(query("SELECT fun_name FROM tb_fun ORDER BY id"), (QStringList{"a", "b"}));
    EXPECT_EQ(query("SELECT model FROM tb_model ORDER BY id"), (QStringList{"A", "C"}));
    EXPECT_EQ(count("tb_printer_menu"), assetRows("tb_printer_menu"));
    // One message per bad row: the UNIQUE failure from tb_fun and the refused "id" member from
    // tb_model.
    ASSERT_EQ(errors.size(), 2) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors.join('\n').contains("UNIQUE")) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors.join('\n').contains("\"id\"")) << errors.join('\n').toStdString();
}

// Asks for the database and records when it was answered.
QCoro::Task<void> ask(int caller, std::vector<int>* order, std::vector<std::shared_ptr<AppDatabase>>* answers) {
    auto db = co_await GlobalDB::instance().database();
    // Reached after the co_await resumes, so the list shows the order of resumption, not of the
    // calls.
    order->push_back(caller);
    answers->push_back(std::move(db));
}

// test::await never returns from a task that fails after suspending: catch inside.
QCoro::Task<void> askExpectingFailure(int caller, std::vector<int>* failed) {
    try {
        co_await GlobalDB::instance().database();
    } catch (const std::exception&) {
        failed->push_back(caller);
    }
}

TEST_F(GlobalDbTest, MissingOrBadAssetFailsOnlyTheCallThatOpened) {
    const QString assets = assetCopy();
    const char* badModels[] = {nullptr, "not json", "[]", R"({"rows":[]})", R"({"RECORDS":{}})"};
    for (const char* content : badModels) {
        SCOPED_TRACE(content ? content : "<missing>");
        // The open database is let go before its file is removed. With the file gone, the next
        // call sees a first start again and reads the seeds anew.
        GlobalDB::instance().resetForTests();
        QFile::remove(dbPath());
        QFile::remove(assets + "/tb_model.json");
        if (content) test::writeFile(assets + "/tb_model.json", content);

        std::vector<int> failed;
        await(askExpectingFailure(1, &failed));
        EXPECT_EQ(failed, std::vector<int>{1});
        // The call that opened reports the bad asset, yet the database stays open and later calls
        // get it. Tables seeded before tb_model keep their rows; tb_model and those after it stay
        // empty.
        const auto db = await(GlobalDB::instance().database());
        ASSERT_TRUE(db);
        settle(db);
        EXPECT_EQ(count("tb_fun"), assetRows("tb_fun"));
        EXPECT_EQ(count("tb_printer"), assetRows("tb_printer"));
        for (const char* later : {"tb_model", "tb_menu_fun", "tb_menu", "tb_printer_menu"}) EXPECT_EQ(count(later), 0);
    }
}

TEST_F(GlobalDbTest, OverlappingFirstCallsOpenOnceAndResumeInOrder) {
    std::vector<int> order;
    std::vector<std::shared_ptr<AppDatabase>> answers;
    // A QCoro task starts running when it is called, so all three requests are under way before
    // the first await below.
    auto first = ask(1, &order, &answers);
    auto second = ask(2, &order, &answers);
    auto third = ask(3, &order, &answers);
    // Awaited in the order 3, 1, 2 on purpose: the expected 1, 2, 3 then has to come from GlobalDB
    // and not from the order of waiting here.
    await(std::move(third));
    await(std::move(first));
    await(std::move(second));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0], answers[1]);
    EXPECT_EQ(answers[0], answers[2]);
    settle(answers[0]);
    // Seeding twice would have refused every second copy of a row.
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(count("tb_fun"), assetRows("tb_fun"));
}

TEST_F(GlobalDbTest, FailedOpeningFailsEveryWaiterAndIsTriedAgain) {
    // A folder where the file should be: SQLite cannot open it.
    QDir().mkpath(dbPath());
    std::vector<int> failed;
    auto first = askExpectingFailure(1, &failed);
    auto second = askExpectingFailure(2, &failed);
    await(std::move(first));
    await(std::move(second));
    EXPECT_EQ(failed, (std::vector<int>{1, 2}));

    // There is no resetForTests() between the failure and this call, so GlobalDB itself has to
    // forget the failed opening and try again.
    QDir(dbPath()).removeRecursively();
    const auto db = await(GlobalDB::instance().database());
    settle(db);
    EXPECT_EQ(tables(), kTables);
}

} // namespace
} // namespace molv
