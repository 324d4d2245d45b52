// Helpers of the engine tests: a schema with one small table, an engine's database thread on a private
// SQLite file or a private database of the test MariaDB, and the error code of a reply.
#pragma once
#include "platform/query_engine/db_worker.h"
#include "platform/query_engine/query_document.h"

#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <chrono>
#include <future>
#include <memory>
#include <string>

namespace molv::query_engine::test {

using json = nlohmann::ordered_json;

inline Schema testSchema(Provider provider) {
    return parseSchema(std::string(R"(generator client {
  provider = "test"
}

datasource db {
  provider = ")") + (provider == Provider::Mysql ? "mysql" : "sqlite") +
                       R"("
  url      = "unused"
}

model User {
  id       Int    @id @default(autoincrement())
  userName String @unique
  version  Int    @default(0)
}
)");
}

inline std::string createTable(Provider provider) {
    return provider == Provider::Mysql
               ? "CREATE TABLE `User` (`id` INTEGER NOT NULL AUTO_INCREMENT, `userName` VARCHAR(191) NOT NULL, "
                 "`version` BIGINT NOT NULL DEFAULT 0, UNIQUE INDEX `User_userName_key`(`userName`), PRIMARY KEY "
                 "(`id`))"
               : "CREATE TABLE \"User\" (\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, \"userName\" TEXT NOT "
                 "NULL, "
                 "\"version\" INTEGER NOT NULL DEFAULT 0)";
}

// The code of a reply's first error; empty for a reply with data.
inline std::string errorCode(const json& reply) {
    if (!reply.contains("errors")) return {};
    const json& e = reply["errors"][0];
    return e.contains("user_facing_error") ? e["user_facing_error"]["error_code"].get<std::string>() : "(none)";
}

inline std::string errorMessage(const json& reply) {
    return reply.contains("errors") ? reply["errors"][0]["error"].get<std::string>() : std::string();
}

// A private database on the test MariaDB, dropped at the end; available() is false when the tests
// were given no server.
class MysqlScratch {
public:
    MysqlScratch() {
        const QString base = qEnvironmentVariable("MOLV_TEST_MYSQL_URL");
        if (base.isEmpty()) return;
        QUrl url(base);
        name_ = QStringLiteral("molv_qe_%1").arg(QRandomGenerator::global()->generate64(), 0, 16);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name_);
        db.setHostName(url.host());
        db.setPort(url.port(3306));
        db.setUserName(url.userName());
        db.setPassword(url.password());
        if (!db.open() || !QSqlQuery(db).exec(QStringLiteral("CREATE DATABASE `%1`").arg(name_))) return;
        url_.kind = DatasourceUrl::Mysql;
        url_.host = url.host().toStdString();
        url_.port = url.port(3306);
        url_.user = url.userName().toStdString();
        url_.password = url.password().toStdString();
        url_.database = name_.toStdString();
        available_ = true;
    }
    ~MysqlScratch() {
        if (name_.isEmpty()) return;
        {
            QSqlDatabase db = QSqlDatabase::database(name_);
            if (available_) QSqlQuery(db).exec(QStringLiteral("DROP DATABASE `%1`").arg(name_));
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    bool available() const { return available_; }
    // The address of the database, through another port when one is given (a relay in front).
    DatasourceUrl url(int port = 0) const {
        DatasourceUrl u = url_;
        if (port) u.port = port;
        return u;
    }
    int serverPort() const { return url_.port; }
    // Ends every server session on this database, as the server's KILL does.
    void killSessions() {
        QSqlDatabase db = QSqlDatabase::database(name_);
        QSqlQuery ids(db);
        ids.exec(QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE DB = '%1'").arg(name_));
        std::vector<qlonglong> list;
        while (ids.next()) list.push_back(ids.value(0).toLongLong());
        for (qlonglong id : list) QSqlQuery(db).exec(QStringLiteral("KILL %1").arg(id));
    }

private:
    QString name_;
    DatasourceUrl url_;
    bool available_ = false;
};

// The database thread of one engine; run() gives up after a bound that no healthy answer comes near,
// so that a request that hangs fails its test instead of the whole program.
class TestEngine {
public:
    TestEngine(Provider provider, DatasourceUrl url, Options options = {})
        : worker_(std::make_unique<DbWorker>(testSchema(provider), std::move(url), withRaw(std::move(options)))) {}

    // A SQLite engine on a new file of its own.
    static std::unique_ptr<TestEngine> sqlite(Options options = {}) {
        auto dir = std::make_unique<QTemporaryDir>();
        DatasourceUrl url;
        url.path = dir->filePath(QStringLiteral("orm.db")).toStdString();
        auto engine = std::make_unique<TestEngine>(Provider::Sqlite, url, std::move(options));
        engine->dir_ = std::move(dir);
        return engine;
    }

    // The reply body; {"hung": true} when nothing came within the bound.
    json run(const std::string& query, std::chrono::seconds bound = std::chrono::seconds(60)) {
        Operation op = parseDocument(query);
        auto answer = std::async(std::launch::async,
                                 [this, op = std::move(op)]() mutable { return worker_->run(std::move(op)); });
        if (answer.wait_for(bound) != std::future_status::ready) {
            pending_.push_back(std::move(answer));
            return json{{"hung", true}};
        }
        return answer.get();
    }

    DbWorker& worker() { return *worker_; }

    json raw(const std::string& sql, std::chrono::seconds bound = std::chrono::seconds(60)) {
        return run("mutation {executeRaw(query: " + json(sql).dump() + ", parameters: \"[]\")}", bound);
    }

private:
    static Options withRaw(Options o) {
        o.rawQueries = true;
        return o;
    }

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<DbWorker> worker_;
    // Requests that hung; the worker ends them when it stops.
    std::vector<std::future<json>> pending_;
};

} // namespace molv::query_engine::test
