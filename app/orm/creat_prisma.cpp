/*
 * Keeps the one store client in a shared slot and swaps it when a data source is chosen. The new
 * client is built first, then the old one is disconnected, the new one put in the slot, connected
 * and migrated. Connecting and disconnecting act on whatever client the slot holds when they
 * begin, so the order of these steps decides which client each of them reaches.
 */
#include "app/orm/creat_prisma.h"

#include "app/orm/orm_migrate.h"
#include "app/src/generated/prisma/app_prisma_client.h"
#include "app/tool/console.h"
#include "app/tool/get_dir_by_provider.h"
#include "app/tool/log_utils.h"
#include "app/tool/operator_notices.h"
#include "app/tool/redact.h"
#include "platform/core/translator.h"
#include "platform/engine/detach.h"
#include "platform/engine/error_hook.h"
#include "platform/os/file_acl.h"

#include <QCoreApplication>
#include <exception>

namespace molv {

namespace {
std::shared_ptr<AppPrismaClient>& slot() {
    static std::shared_ptr<AppPrismaClient> client;
    return client;
}

// The engine is a child process: it must not outlive the application.
void stopAtQuit() {
    // Set only once the hook is in place: a call made before the application object exists leaves
    // it false, so a later call can still connect, and repeated logins add no second hook.
    static bool connected = false;
    if (connected || !QCoreApplication::instance()) return;
    connected = true;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { slot().reset(); });
}
} // namespace

std::shared_ptr<AppPrismaClient> DataBaseInfo::prisma() {
    // An empty slot is refilled on demand, also after the quit hook has cleared it, so callers
    // need no null check.
    if (!slot()) slot() = std::make_shared<AppPrismaClient>(PrismaProvider::sqlite, QString());
    return slot();
}

void DataBaseInfo::setPrisma(std::shared_ptr<AppPrismaClient> client) {
    stopAtQuit();
    slot() = std::move(client);
}

namespace creat_prisma {

// Encoding keeps the separators unambiguous: a password "p@s:1" goes in as "p%40s%3A1", so its "@"
// and ":" cannot be taken for the end of the user-info or of the user name.
QString mysqlUrl(const DatabaseConfig& config) {
    auto userInfo = [](const QString& part) { return QString::fromLatin1(part.toUtf8().toPercentEncoding()); };
    return QStringLiteral("mysql://") + userInfo(config.userName) + u':' + userInfo(config.password) + u'@' +
           config.dataBaseUrl;
}

// Takes the configuration by value because the coroutine still reads it after its suspensions,
// when a caller's object may be gone.
QCoro::Task<void> createPrismaClient(DatabaseConfig config) {
    const QString dir = getDirByProvider::getSpecifiedPath(QStringLiteral("molvLinkDatabases"));
    LogUtils::d(QStringLiteral("本地数据库路径") + dir);
    if (dir.isEmpty()) {
        console::print(QStringLiteral("Cannot create the folder molvLinkDatabases; the store is not opened"));
        co_return;
    }
    // The store holds the users' password hashes: nobody but this account may read it.
    os::restrictToOwner(dir.toStdString(), true);
    std::shared_ptr<AppPrismaClient> client;
    if (config.isSqlite) {
        const QString file = dir + QStringLiteral("/orm.db");
        // The engine's SQLite gives a new file, and the journals it makes beside it, the mode of an
        // existing one.
        if (!os::createOwnerOnlyFile(file.toStdString())) console::print(QStringLiteral("Cannot create ") + file);
        client = std::make_shared<AppPrismaClient>(PrismaProvider::sqlite, QString(),
                                                   Datasources{QStringLiteral("file:") + file});
        console::print(QStringLiteral("store client for provider sqlite"));
    } else {
        client = std::make_shared<AppPrismaClient>(PrismaProvider::mysql, mysqlUrl(config));
        console::print(QStringLiteral("store client for provider mysql"));
    }
    // Has to precede setPrisma: after the swap this call would stop the new client, and the old
    // one would never be told to disconnect.
    co_await disconnectFromDatabase();
    DataBaseInfo::setPrisma(client);
    co_await connectToDatabase();
    // A failed connection does not throw, so the migration is attempted even then and its error is
    // printed here. The address is given to the redaction beside the raw password because it holds
    // the password in encoded form, which can differ from the raw one.
    try {
        if (config.isSqlite)
            co_await orm_migrate_sqlite::ormDatabaseMigrateSqlite(client);
        else
            co_await orm_migrate_mysql::ormDatabaseMigrateMysql(client);
    } catch (...) {
        console::print(redact::errorText(describeError(std::current_exception()), {config.password, mysqlUrl(config)}));
    }
}

QCoro::Task<void> connectToDatabase() {
    operator_notices::busy(tr(QStringLiteral("dbConnecting")));
    std::shared_ptr<AppPrismaClient> client = DataBaseInfo::prisma();
    // Kept for after the catch block, so that the busy phase ends on success and failure alike
    // before either is reported.
    std::exception_ptr failure;
    try {
        co_await client->connect();
    } catch (...) {
        failure = std::current_exception();
    }
    operator_notices::idle();
    if (!failure) {
        console::print(QStringLiteral("Connected to the database"));
        co_return;
    }
    // Not awaited, so the caller does not wait for the engine to stop; the task itself catches
    // what disconnect throws.
    detach(disconnectFromDatabase());
    console::print(QStringLiteral("Failed to connect to the database: ") + redact::errorText(describeError(failure)));
}

QCoro::Task<void> disconnectFromDatabase() {
    std::shared_ptr<AppPrismaClient> client = DataBaseInfo::prisma();
    try {
        co_await client->disconnect();
        console::print(QStringLiteral("Disconnected from the database"));
    } catch (...) {
        console::print(QStringLiteral("Failed to disconnect from the database: ") +
                       redact::errorText(describeError(std::current_exception())));
    }
}

} // namespace creat_prisma
} // namespace molv
