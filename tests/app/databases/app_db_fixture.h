// Shared set-up of the app.db tests: a private program folder, the built seed assets, the error hook
// recorded, and a second connection to look at the file as it is on disk.
#pragma once
#include "app/authentication/current_user.h"
#include "app/databases/global_db.h"
#include "app/tool/assets.h"
#include "platform/engine/error_hook.h"
#include "tests/support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace molv::test {

class AppDbTest : public ::testing::Test {
protected:
    void SetUp() override {
        GlobalDB::instance().resetForTests();
        assets::setRootForTests(QStringLiteral(MOLV_TEST_DATA_DIR));
        setErrorHandler([this](const QString& message) { errors << message; });
        CurrentUser::clearForTests();
    }
    void TearDown() override {
        QCoreApplication::processEvents();
        GlobalDB::instance().resetForTests();
        assets::setRootForTests({});
        setErrorHandler(nullptr);
        CurrentUser::clearForTests();
    }

    QString dbPath() const { return dir.path() + QStringLiteral("/molvLinkDatabases/app.db"); }

    // Waits until every statement queued so far has run and the tasks waiting on them have resumed.
    static void settle(const std::shared_ptr<AppDatabase>& db) {
        await(db->worker().run<void>([](SqliteConnection&) {}));
        QCoreApplication::processEvents();
    }

    // The first column of every row of `sql`, read through a connection of its own.
    QStringList query(const QString& sql) const {
        QStringList out;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(dbPath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            ADD_FAILURE() << "cannot open " << dbPath().toStdString();
            return out;
        }
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
            ADD_FAILURE() << sqlite3_errmsg(db);
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            out << (text ? QString::fromUtf8(text) : QStringLiteral("<null>"));
        }
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return out;
    }
    int count(const QString& table) const {
        return query(QStringLiteral("SELECT COUNT(*) FROM ") + table).value(0).toInt();
    }

    ProgramDir dir;
    QStringList errors;
};

} // namespace molv::test
