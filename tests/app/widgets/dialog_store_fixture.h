// A migrated store for the dialog tests (the seeded default group and administrator included), on
// SQLite in the program folder or on a fresh database of the test MariaDB, installed as the
// process-wide client.
#pragma once
#include "app/databases/app_database.h"
#include "app/databases/global_db.h"
#include "app/databases/logs_dao.h"
#include "app/orm/creat_prisma.h"
#include "app/orm/engine_link.h"
#include "app/orm/orm_migrate.h"
#include "app/src/generated/prisma/app_prisma_client.h"
#include "platform/engine/settings.h"
#include "tests/app/orm/store_test_env.h"
#include "tests/support/test_env.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace molv::test {

class DialogStore {
public:
    // False when the provider is MariaDB and ./test gave no server.
    bool open(const QString& programDir, PrismaProvider provider) {
        installEngine(programDir);
        Settings::instance().setInitialAdminPassword(QStringLiteral("Initial-Admin-1"));
        if (provider == PrismaProvider::mysql) {
            if (qEnvironmentVariableIsEmpty("MOLV_TEST_MYSQL_URL")) return false;
            mysql_ = std::make_unique<MysqlDatabase>();
            if (mysql_->url().isEmpty()) return false;
            client_ = std::make_shared<AppPrismaClient>(PrismaProvider::mysql, mysql_->url());
            DataBaseInfo::setPrisma(client_);
            await(client_->connect());
            await(orm_migrate_mysql::ormDatabaseMigrateMysql(client_));
        } else {
            sqliteFile_ = Datasources{QStringLiteral("file:") + programDir + QStringLiteral("/orm.db")};
            client_ = std::make_shared<AppPrismaClient>(PrismaProvider::sqlite, QString(), sqliteFile_);
            DataBaseInfo::setPrisma(client_);
            await(client_->connect());
            await(orm_migrate_sqlite::ormDatabaseMigrateSqlite(client_));
        }
        return true;
    }
    ~DialogStore() {
        // A page's load still under way would start the engine again after the stop and outlive
        // the test.
        if (client_) {
            EXPECT_TRUE(QTest::qWaitFor([this] { return client_->engine()->sendsInFlight() == 0; }, 10000))
                << "a store request outlived the test";
            await(client_->disconnect());
        }
        DataBaseInfo::setPrisma(nullptr);
        client_.reset();
        mysql_.reset();
    }

    AppPrismaClient& client() { return *client_; }
    // Another workstation's client on the same store, connected; disconnect it before the test ends.
    std::shared_ptr<AppPrismaClient> secondClient() {
        auto other = mysql_ ? std::make_shared<AppPrismaClient>(PrismaProvider::mysql, mysql_->url())
                            : std::make_shared<AppPrismaClient>(PrismaProvider::sqlite, QString(), sqliteFile_);
        await(other->connect());
        return other;
    }
    std::vector<TbDevice> devices() { return await(client_->tbDevice().findMany()); }
    std::vector<User> users() { return await(client_->user().findMany()); }
    TbGroup addGroup(const QString& name, int type) {
        return *await(client_->tbGroup().create(TbGroupCreateInput{name, type, std::nullopt, std::nullopt}));
    }

private:
    NoRetryWait noWait_;
    std::unique_ptr<MysqlDatabase> mysql_;
    std::shared_ptr<AppPrismaClient> client_;
    Datasources sqliteFile_;
};

// Waits for the operation-log entries started so far (the worker runs them in order) and answers
// their texts; with `atLeast`, also until that many are in (an entry waits for the database before
// it is queued), for at most five seconds.
inline QStringList operationLog(qsizetype atLeast = 0) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QCoreApplication::processEvents();
        const std::shared_ptr<AppDatabase> db = await(GlobalDB::instance().database());
        QStringList texts;
        for (const LogsEntity& entry : await(db->logsDao().findAll())) texts << entry.content;
        if (texts.size() >= atLeast || waited.hasExpired(5000)) return texts;
        QTest::qWait(20);
    }
}

} // namespace molv::test
