// Helpers of the store tests: the engine program (real or recording) in the private program folder,
// retry pauses that do not wait, and a private MariaDB database per test.
#pragma once
#include "app/orm/engine_link.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QUrl>
#include <chrono>
#include <vector>

namespace molv::test {

inline const QString kEngineName = QString::fromLatin1(EngineLink::kExecutableName);

// Links build/bin's engine into the folder.
inline void installEngine(const QString& programDir) {
    QFile::link(QStringLiteral(MOLV_TEST_BIN_DIR "/") + kEngineName, programDir + u'/' + kEngineName);
}

inline void installEngineScript(const QString& programDir, const QByteArray& script) {
    QFile f(programDir + u'/' + kEngineName);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(script);
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Copies the recording stand-in into the folder under the engine's name.
inline void installFakeEngine(const QString& programDir) {
    QFile source(QStringLiteral(MOLV_TEST_SOURCE_DIR "/tests/app/orm/fake_query_engine.py"));
    source.open(QIODevice::ReadOnly);
    installEngineScript(programDir, source.readAll());
}

inline QCoro::Task<void> noWait(int ms);

// Makes the engine link's pauses return at once and records them.
class NoRetryWait {
public:
    NoRetryWait() {
        pauses().clear();
        EngineLink::setDelaySource(&noWait);
    }
    ~NoRetryWait() { EngineLink::setDelaySource({}); }
    static std::vector<int>& pauses() {
        static std::vector<int> list;
        return list;
    }
};

// Still yields to the event loop for a moment, so that the engine's output is read meanwhile.
inline QCoro::Task<void> noWait(int ms) {
    NoRetryWait::pauses().push_back(ms);
    co_await QCoro::sleepFor(std::chrono::milliseconds(2));
}

// A fresh database on the test MariaDB, dropped at the end; url() is empty when ./test gave no server.
class MysqlDatabase {
public:
    MysqlDatabase() {
        const QString base = qEnvironmentVariable("MOLV_TEST_MYSQL_URL");
        if (base.isEmpty()) return;
        name_ = QStringLiteral("molv_t_%1").arg(QRandomGenerator::global()->generate64(), 0, 16);
        QUrl url(base);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("admin"));
            db.setHostName(url.host());
            db.setPort(url.port(3306));
            db.setUserName(url.userName());
            db.setPassword(url.password());
            if (db.open()) {
                QSqlQuery(db).exec(
                    QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci").arg(name_));
                url.setPath(u'/' + name_);
                url_ = url.toString();
            }
        }
        adminUrl_ = base;
    }
    ~MysqlDatabase() {
        if (url_.isEmpty()) return;
        {
            QSqlDatabase db = QSqlDatabase::database(QStringLiteral("admin"));
            QSqlQuery(db).exec(QStringLiteral("DROP DATABASE `%1`").arg(name_));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("admin"));
    }
    QString url() const { return url_; }

private:
    QString url_;
    QString name_;
    QString adminUrl_;
};

} // namespace molv::test
