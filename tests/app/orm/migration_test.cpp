// The store's migration and the client factory against the real engine, on SQLite and on MariaDB.
#include "app/authentication/password_hash.h"
#include "app/orm/creat_prisma.h"
#include "app/orm/orm_migrate.h"
#include "app/orm/prisma_error.h"
#include "app/src/generated/prisma/app_prisma_client.h"
#include "app/tool/get_dir_by_provider.h"
#include "platform/engine/settings.h"
#include "tests/app/orm/store_test_env.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUrl>
#include <gtest/gtest.h>

namespace molv {
namespace {

TEST(SplitSql, TakesEveryStatementAsTheRuleSays) {
    struct Case {
        const char* script;
        QStringList expected;
    } cases[] = {
        {"  CREATE TABLE a (x);\nCREATE TABLE b (y);\n  ", {"CREATE TABLE a (x);\n", "CREATE TABLE b (y);\n"}},
        {"\n\n-- CreateTable\nCREATE TABLE a (\n  x\n);\n", {"-- CreateTable\nCREATE TABLE a (\n  x\n);\n"}},
        {"SELECT 1;SELECT 2; tail without end", {"SELECT 1;", "SELECT 2;"}},
        {"no statement at all", {}},
        {"", {}},
        {"a;\nbc;", {"a;\nbc;"}}, // a statement takes at least one character after its first
    };
    for (const Case& c : cases) EXPECT_EQ(orm_migrate::splitSQL(QString::fromUtf8(c.script)), c.expected) << c.script;
}

TEST(MysqlUrl, PercentEncodesUserAndPasswordOnly) {
    DatabaseConfig config{QStringLiteral("us er@"), QStringLiteral("p@ss:w/rd%~é"),
                          QStringLiteral("db.example:3307/shop"), false};
    EXPECT_EQ(creat_prisma::mysqlUrl(config),
              QStringLiteral("mysql://us%20er%40:p%40ss%3Aw%2Frd%25~%C3%A9@db.example:3307/shop"));
}

const QString kSentinel = QStringLiteral("Sentinel-Admin-7q!");

// One store per test: a SQLite file in the program folder, or a fresh database on the test MariaDB
// reached through its own user whose password needs percent-encoding.
class Migration : public testing::TestWithParam<PrismaProvider> {
protected:
    void SetUp() override {
        test::installEngine(dir_.path());
        Settings::instance().setInitialAdminPassword(kSentinel);
        if (GetParam() == PrismaProvider::mysql) {
            if (qEnvironmentVariableIsEmpty("MOLV_TEST_MYSQL_URL")) GTEST_SKIP() << "MOLV_TEST_MYSQL_URL is not set";
            mysql_ = std::make_unique<test::MysqlDatabase>();
            ASSERT_FALSE(mysql_->url().isEmpty()) << "cannot create a database on the test MariaDB";
            const QUrl url(mysql_->url());
            const QString database = url.path().mid(1);
            mysqlUser_ = database.left(24);
            QSqlQuery admin(QSqlDatabase::database(QStringLiteral("admin")));
            ASSERT_TRUE(
                admin.exec(QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY 'p@ss:w/rd%41'").arg(mysqlUser_)));
            ASSERT_TRUE(admin.exec(QStringLiteral("GRANT ALL ON `%1`.* TO '%2'@'%'").arg(database, mysqlUser_)));
            config_ = DatabaseConfig{mysqlUser_, QStringLiteral("p@ss:w/rd%41"),
                                     url.host() + u':' + QString::number(url.port(3306)) + u'/' + database, false};
        }
    }
    void TearDown() override {
        if (DataBaseInfo::prisma()) test::await(DataBaseInfo::prisma()->disconnect());
        DataBaseInfo::setPrisma(nullptr);
        if (!mysqlUser_.isEmpty())
            QSqlQuery(QSqlDatabase::database(QStringLiteral("admin")))
                .exec(QStringLiteral("DROP USER '%1'@'%'").arg(mysqlUser_));
        mysql_.reset();
    }

    // The store through the factory's own client.
    std::shared_ptr<AppPrismaClient> client() { return DataBaseInfo::prisma(); }
    void login() { test::await(creat_prisma::createPrismaClient(config_)); }

    QCoro::Task<std::int64_t> version() {
        std::shared_ptr<AppPrismaClient> c = client();
        std::optional<Migrate> row = co_await c->migrate().findFirst();
        co_return row ? row->version : -1;
    }
    std::optional<User> admin() {
        UserWhereInput byName;
        byName.userName = StringFilter{QStringLiteral("admin")};
        return test::await(client()->user().findFirst(byName));
    }
    void raw(const QString& sql) { test::await(client()->executeRaw(sql)); }
    bool sqlite() const { return GetParam() == PrismaProvider::sqlite; }

    test::ProgramDir dir_;
    test::NoRetryWait noWait_;
    std::unique_ptr<test::MysqlDatabase> mysql_;
    QString mysqlUser_;
    DatabaseConfig config_;
};

TEST_P(Migration, NewStoreEndsAtVersionOneWithItsSeeds) {
    testing::internal::CaptureStdout();
    login();
    const std::string printed = testing::internal::GetCapturedStdout();

    EXPECT_EQ(test::await(version()), 1);
    std::optional<TbGroup> group = test::await(client()->tbGroup().findFirst());
    ASSERT_TRUE(group);
    EXPECT_EQ(group->id, 1);
    EXPECT_EQ(group->name, QStringLiteral("defaultGroupName"));
    EXPECT_EQ(group->type, 0);
    std::optional<User> user = admin();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->id, 1);
    EXPECT_EQ(user->type, 0);
    EXPECT_EQ(user->groupIds, QStringLiteral("1"));
    EXPECT_EQ(user->model, QStringLiteral(" "));
    EXPECT_TRUE(password_hash::isHashed(user->password));
    EXPECT_TRUE(password_hash::verifyBlocking(kSentinel, user->password).matches);
    EXPECT_FALSE(password_hash::verifyBlocking(kSentinel.toLower(), user->password).matches);

    // The unique index refuses a second administrator.
    UserCreateInput again{QStringLiteral("admin"), QStringLiteral("x"), QString(), 1, 0, 0, QStringLiteral("1")};
    EXPECT_THROW(test::await(client()->user().create(again)), PrismaError);

    // Neither the administrator's password nor the MySQL one reaches the output or a log.
    EXPECT_EQ(printed.find(kSentinel.toStdString()), std::string::npos);
    EXPECT_EQ(printed.find("p@ss"), std::string::npos);
    EXPECT_EQ(printed.find("p%40ss"), std::string::npos);
    for (QDirIterator it(dir_.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        if (path.endsWith(QLatin1String(".db")) || QFileInfo(path).isSymLink()) continue;
        const QString text = test::readFile(path);
        EXPECT_FALSE(text.contains(kSentinel) || text.contains(QLatin1String("p@ss"))) << path.toStdString();
    }
}

TEST_P(Migration, CurrentStoreIsLeftAlone) {
    login();
    raw(sqlite() ? QStringLiteral(R"(DROP TABLE "tb_group")") : QStringLiteral("DROP TABLE `tb_group`"));
    login();
    // Nothing re-created the dropped table: only the version was read.
    EXPECT_THROW(test::await(client()->tbGroup().findFirst()), PrismaError);
    EXPECT_EQ(test::await(version()), 1);
}

TEST_P(Migration, UnknownVersionIsLeftAlone) {
    login();
    raw(QStringLiteral("UPDATE Migrate SET version = 7"));
    raw(QStringLiteral("DELETE FROM User"));
    login();
    EXPECT_FALSE(admin());
    EXPECT_EQ(test::await(version()), 7);
}

TEST_P(Migration, MissingAdministratorPasswordLeavesVersionZeroUntilSet) {
    Settings::instance().setInitialAdminPassword(QString());
    login();
    EXPECT_EQ(test::await(version()), 0);
    EXPECT_FALSE(admin());
    Settings::instance().setInitialAdminPassword(kSentinel);
    login();
    EXPECT_EQ(test::await(version()), 1);
    ASSERT_TRUE(admin());
    // The default group was seeded at the first attempt and not doubled at the second.
    EXPECT_EQ(test::await(client()->tbGroup().findMany()).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Store, Migration, testing::Values(PrismaProvider::sqlite, PrismaProvider::mysql),
                         [](const auto& info) { return info.param == PrismaProvider::mysql ? "MariaDb" : "Sqlite"; });

class SqliteMigration : public testing::Test {
protected:
    void SetUp() override {
        test::installEngine(dir_.path());
        Settings::instance().setInitialAdminPassword(kSentinel);
    }
    void TearDown() override {
        test::await(DataBaseInfo::prisma()->disconnect());
        DataBaseInfo::setPrisma(nullptr);
    }
    QString storeFile() const { return dir_.path() + QStringLiteral("/molvLinkDatabases/orm.db"); }
    QStringList objects() {
        QStringList names;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("look"));
            db.setDatabaseName(storeFile());
            db.open();
            QSqlQuery q(
                QStringLiteral(
                    "SELECT type || ' ' || name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY name"),
                db);
            while (q.next()) names << q.value(0).toString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("look"));
        return names;
    }
    void sql(const QString& text) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("edit"));
            db.setDatabaseName(storeFile());
            db.open();
            QSqlQuery(db).exec(text);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("edit"));
    }

    test::ProgramDir dir_;
    test::NoRetryWait noWait_;
};

TEST_F(SqliteMigration, MakesTheTablesAndTheIndex) {
    test::await(creat_prisma::createPrismaClient(DatabaseConfig{}));
    EXPECT_EQ(objects(), (QStringList{"table Migrate", "table User", "index User_userName_key", "table tb_device",
                                      "table tb_group"}));
}

TEST_F(SqliteMigration, FailureInsideTheScriptIsRepairedByTheNextConnect) {
    // An index named like the second table makes its CREATE fail after the first one ran.
    QDir(dir_.path()).mkpath(QStringLiteral("molvLinkDatabases"));
    sql(QStringLiteral("CREATE TABLE blocker (x INTEGER)"));
    sql(QStringLiteral("CREATE INDEX tb_device ON blocker(x)"));
    test::await(creat_prisma::createPrismaClient(DatabaseConfig{}));
    EXPECT_TRUE(objects().contains(QStringLiteral("table User")));
    EXPECT_FALSE(objects().contains(QStringLiteral("table tb_device")));
    EXPECT_EQ(test::await(DataBaseInfo::prisma()->migrate().findFirst())->version, 0);

    sql(QStringLiteral("DROP INDEX tb_device"));
    test::await(creat_prisma::createPrismaClient(DatabaseConfig{}));
    EXPECT_EQ(test::await(DataBaseInfo::prisma()->migrate().findFirst())->version, 1);
    UserWhereInput byName;
    byName.userName = StringFilter{QStringLiteral("admin")};
    EXPECT_TRUE(test::await(DataBaseInfo::prisma()->user().findFirst(byName)));
}

// Counts the engine processes that run from this test's program folder.
int enginesRunning(const QString& programDir) {
    int n = 0;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        const QString exe = QFileInfo(QStringLiteral("/proc/") + pid + QStringLiteral("/exe")).symLinkTarget();
        const QString cmd = test::readFile(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        if (!exe.isEmpty() && cmd.startsWith(programDir)) ++n;
    }
    return n;
}

TEST_F(SqliteMigration, EachLoginReplacesAndStopsTheEarlierClient) {
    test::await(creat_prisma::createPrismaClient(DatabaseConfig{}));
    const qint64 first = DataBaseInfo::prisma()->engine()->processId();
    test::await(creat_prisma::createPrismaClient(DatabaseConfig{}));
    const qint64 second = DataBaseInfo::prisma()->engine()->processId();
    EXPECT_NE(first, second);
    EXPECT_EQ(enginesRunning(dir_.path()), 1);
    test::await(creat_prisma::disconnectFromDatabase());
    EXPECT_EQ(enginesRunning(dir_.path()), 0);
}

TEST_F(SqliteMigration, MissingEngineFailsTheConnectAndLeavesNothingRunning) {
    QFile::remove(dir_.path() + u'/' + test::kEngineName);
    testing::internal::CaptureStdout();
    test::await(creat_prisma::createPrismaClient(DatabaseConfig{}));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Failed to connect to the database: "), std::string::npos) << printed;
    EXPECT_NE(printed.find("Cannot find the query engine binary (Basename: "), std::string::npos) << printed;
    EXPECT_EQ(enginesRunning(dir_.path()), 0);
}

} // namespace
} // namespace molv
