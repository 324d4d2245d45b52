/*
 * Checks the log entries written to tb_logs: their wording, user, time and order, and what happens
 * with nobody logged in or with a second connection holding the write lock. LogsCode calls return
 * before the row is stored, so the tests read through entries(), which waits for pending writes.
 * The language and the current user are shared state, which the fixture sets up and puts back.
 */
#include "app/databases/logs_code.h"

#include "app/tool/time_data.h"
#include "platform/core/translator.h"
#include "platform/engine/settings.h"
#include "tests/app/databases/app_db_fixture.h"

#include <QTimer>

namespace molv {
namespace {

using test::await;

class LogsCodeTest : public test::AppDbTest {
protected:
    void SetUp() override {
        // The base goes first, since it prepares the database, assets and error hook; TearDown
        // undoes the steps in reverse.
        AppDbTest::SetUp();
        test::useBuiltTranslations();
    }
    void TearDown() override {
        Translator::instance().setLocale(QStringLiteral("en_US"));
        AppDbTest::TearDown();
    }
    // Every entry, once the writes started so far have reached the table.
    QList<LogsEntity> entries() {
        // Asking for the database queues behind the writers still waiting for it; the empty job
        // then runs after their inserts.
        const auto db = await(GlobalDB::instance().database());
        settle(db);
        return await(db->logsDao().findAll());
    }
    static QStringList contents(const QList<LogsEntity>& rows) {
        QStringList out;
        for (const auto& r : rows) out << r.content;
        return out;
    }
};

TEST_F(LogsCodeTest, EntriesComeBackInOrderWithTheUsersName) {
    CurrentUser::set(QStringLiteral("alice"));
    const std::int64_t before = time_data::getTimestamp();
    LogsCode::successLog(QStringLiteral("firmware downloaded"));
    LogsCode::dataBaseLog(2, QStringLiteral("bob"));
    LogsCode::dataBaseLog(1, QStringLiteral("Shelf A"));
    LogsCode::dataBaseLog(3, QStringLiteral("LP-420"));
    const auto rows = entries();
    const std::int64_t after = time_data::getTimestamp();

    // The number passed to dataBaseLog picks the wording: 1 is a group, 2 a user, 3 a printer. The
    // leading space belongs to the text.
    EXPECT_EQ(contents(rows), (QStringList{"firmware downloaded", " create/edit bob user saved",
                                           " create/edit Shelf A group saved", " create/edit LP-420 printer saved"}));
    std::int64_t lastId = 0;
    for (const auto& r : rows) {
        // Both are optionals, so they are asserted before being dereferenced below.
        ASSERT_TRUE(r.id && r.createdAt);
        EXPECT_GT(*r.id, lastId);
        lastId = *r.id;
        EXPECT_EQ(r.user, QStringLiteral("alice"));
        EXPECT_GE(*r.createdAt, before);
        EXPECT_LE(*r.createdAt, after);
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(LogsCodeTest, NewEntriesTakeTheCurrentLanguageAndOldOnesKeepTheirs) {
    CurrentUser::set(QStringLiteral("alice"));
    LogsCode::dataBaseLog(2, QStringLiteral("bob"));
    // Called for its waiting: the first entry has to be stored before the language changes.
    entries();
    ASSERT_TRUE(Translator::instance().setLocale(QStringLiteral("zh_CN")));
    LogsCode::dataBaseLog(2, QStringLiteral("bob"));
    // The text is fixed when the entry is written, so reading it under zh_CN does not translate it
    // again.
    EXPECT_EQ(contents(entries()), (QStringList{" create/edit bob user saved", " 创建/编辑 bob 用户保存成功"}));
}

TEST_F(LogsCodeTest, WithNobodyLoggedInNothingIsWrittenAndTheErrorReachesTheHook) {
    LogsCode::successLog(QStringLiteral("lost"));
    // Reading the entries first also gives the failed write time to reach the error hook before
    // the errors are counted.
    EXPECT_TRUE(entries().isEmpty());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("logged in"))) << errors[0].toStdString();
}

TEST_F(LogsCodeTest, AnEntryWaitsWhileASecondConsoleOnTheSameFolderIsWritingAndBothAreKept) {
    // A limit far above the hold below, so that only a connection that does not wait fails.
    Settings::instance().setTimeoutMs(QString::fromLatin1(SqliteConnection::kBusyTimeout), 60000);
    CurrentUser::set(QStringLiteral("alice"));
    // Opens and seeds the file beforehand, so the seeding cannot run into the lock taken next.
    settle(await(GlobalDB::instance().database()));

    // The second console opens the same file and is in the middle of a write when the first logs.
    const auto second = await(AppDatabase::open(dbPath()));
    await(second->worker().run<void>([](SqliteConnection& connection) {
        // BEGIN IMMEDIATE takes the write lock at once, and it is held until the COMMIT.
        connection.exec(QStringLiteral("BEGIN IMMEDIATE"));
        connection.exec(QStringLiteral("INSERT INTO tb_logs (user, content, created_at) "
                                       "VALUES ('bob', 'from the second console', 1)"));
    }));
    std::optional<QCoro::Task<void>> commit;
    // The timer fires once the event loop runs, which happens inside entries(). By then the first
    // console's write has been asked for and has to wait about 200 ms, well within the 60000 ms
    // limit. The optional keeps the commit task alive until it is awaited below.
    QTimer::singleShot(200, [&] {
        commit.emplace(second->worker().run<void>([](SqliteConnection& c) { c.exec(QStringLiteral("COMMIT")); }));
    });
    LogsCode::successLog(QStringLiteral("from the first console"));

    EXPECT_EQ(contents(entries()), (QStringList{"from the second console", "from the first console"}));
    ASSERT_TRUE(commit.has_value());
    await(std::move(*commit));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(LogsCodeTest, DaoListsInKeyOrderAndReplacesAnEntryWithTheSameKey) {
    const auto db = await(GlobalDB::instance().database());
    LogsDao& dao = db->logsDao();
    await(dao.insertItem({5, "u", "five", 50}));
    await(dao.insertItem({2, "u", "two", std::nullopt}));
    // Key 5 is already taken, so this row replaces "five": four inserts leave three rows.
    await(dao.insertItem({5, "u", "five again", 51}));
    await(dao.insertItem({std::nullopt, "u", "next", 60}));
    const auto rows = await(dao.findAll());
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(contents(rows), (QStringList{"two", "five again", "next"}));
    EXPECT_EQ(rows[0].id, 2);
    EXPECT_FALSE(rows[0].createdAt.has_value());
    EXPECT_EQ(rows[1].createdAt, 51);
    // Without a key SQLite assigns one above the largest in the table, here 5 + 1.
    EXPECT_EQ(rows[2].id, 6);
}

} // namespace
} // namespace molv
