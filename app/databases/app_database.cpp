/*
 * Opens the database file on a worker, creates the schema when the file has none, and gives out
 * the data-access objects that share that worker. The opening coroutine sends one job to the
 * worker and waits for it, so the caller gets an AppDatabase only after the job has succeeded. The
 * file's user_version decides whether tables are created, and it is written in the same
 * transaction as they are.
 */
#include "app/databases/app_database.h"

#include "app/tool/console.h"
#include "app/tool/log_utils.h"

#include <QStringList>

namespace molv {

namespace {
// Version 1 of the schema, in creation order.
const QStringList& createStatements() {
    // A renamed column must be renamed in entities.cpp too, because insertRow names its columns. A
    // column that may be null, such as fun_sign, is a std::optional member in its entity. An edit
    // here reaches new files only, since a file with a version skips these statements.
    static const QStringList statements{
        QStringLiteral("CREATE TABLE IF NOT EXISTS `tb_fun` (`id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
                       "`instructions_type` TEXT NOT NULL, `fun_name` TEXT NOT NULL, `fun_code` TEXT NOT NULL, "
                       "`fun_sign` TEXT, `type` TEXT NOT NULL, `mess` TEXT, `create_time` INTEGER, "
                       "`update_time` INTEGER)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS `tb_menu` (`id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
                       "`name` TEXT NOT NULL, `pid` TEXT NOT NULL, `create_time` INTEGER NOT NULL, "
                       "`update_time` INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS `tb_menu_fun` (`id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
                       "`fun_id` INTEGER NOT NULL, `menu_id` TEXT NOT NULL, `model` TEXT NOT NULL, "
                       "`create_time` INTEGER NOT NULL, `update_time` INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS `tb_model` (`model` TEXT NOT NULL, "
                       "`id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, `instructions_type` TEXT NOT NULL, "
                       "`create_time` INTEGER NOT NULL, `update_time` INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS `tb_printer` (`id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
                       "`group_id` INTEGER NOT NULL, `name` TEXT NOT NULL, `model` TEXT NOT NULL, "
                       "`sn` TEXT NOT NULL, `mileage` TEXT NOT NULL, `status` TEXT NOT NULL, `mac` TEXT NOT NULL, "
                       "`ip` TEXT NOT NULL, `mask` TEXT NOT NULL, `gateway` TEXT NOT NULL, `vid` TEXT NOT NULL, "
                       "`pid` TEXT NOT NULL, `port` INTEGER NOT NULL, `remark` TEXT NOT NULL, `fw` TEXT NOT NULL, "
                       "`create_time` INTEGER NOT NULL, `update_time` INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS `tb_printer_menu` ("
                       "`id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, `model` TEXT NOT NULL, "
                       "`menu_id` TEXT NOT NULL, `menu_name` TEXT NOT NULL, `create_time` INTEGER NOT NULL, "
                       "`update_time` INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS `tb_test` (`user_name` TEXT NOT NULL, `password` TEXT NOT NULL, "
                       "`authority` TEXT NOT NULL, PRIMARY KEY (`user_name`))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS `tb_group` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "`name` TEXT NOT NULL, `type` INTEGER NOT NULL, `ip_start` TEXT, `ip_end` TEXT)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS `tb_device` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "`group_id` INTEGER NOT NULL, `name` TEXT NOT NULL, `status` INTEGER, `model` TEXT NOT NULL, "
                       "`interface` INTEGER NOT NULL, `sn` TEXT, `version` TEXT, `serial_number` TEXT, "
                       "`baud_rate` INTEGER, `parity_check` TEXT, `stop_bit` TEXT, `ip` TEXT, `port` TEXT)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS `tb_user` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "`group_id` INTEGER, `name` TEXT NOT NULL, `type` INTEGER NOT NULL, `password` TEXT, "
                       "`add_del_flag` INTEGER NOT NULL, `edit_flag` INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS `tb_logs` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "`user` TEXT NOT NULL, `content` TEXT NOT NULL, `created_at` INTEGER)"),
    };
    return statements;
}

// Runs on the worker. Answers whether the tables were created (the file had no version).
bool openJob(SqliteConnection& connection, const QString& path) {
    connection.open(path);
    connection.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    // A new or empty file answers 0. Any other number, even one different from kVersion, ends the
    // job with the file's tables untouched.
    if (connection.queryInteger(QStringLiteral("PRAGMA user_version")) != 0) return false;
    // One transaction, so that a failure leaves no half schema behind a recorded version.
    connection.exec(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        for (const QString& statement : createStatements()) connection.exec(statement);
        connection.exec(QStringLiteral("PRAGMA user_version = %1").arg(AppDatabase::kVersion));
        connection.exec(QStringLiteral("COMMIT"));
    } catch (...) {
        // SQLite may already have rolled back on its own, for instance on a full disk, and
        // ROLLBACK then fails. That second error is dropped so that the throw below still passes
        // on the first one.
        try {
            connection.exec(QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
        throw;
    }
    return true;
}
} // namespace

QCoro::Task<std::shared_ptr<AppDatabase>> AppDatabase::open(QString path) {
    console::print(QStringLiteral("zzz path -> ") + path);
    console::print(QStringLiteral("zzz name -> ") + QString::fromLatin1(name()));
    // The constructor is private, so make_shared cannot reach it. This pointer lives in the
    // coroutine frame and keeps worker_ alive while the coroutine waits for the job.
    std::shared_ptr<AppDatabase> db(new AppDatabase);
    // Named, not a temporary inside the co_await: g++ 12 destroys such temporaries twice.
    std::function<bool(SqliteConnection&)> job = [path](SqliteConnection& connection) {
        return openJob(connection, path);
    };
    const bool created = co_await db->worker_.run<bool>(std::move(job));
    if (created) LogUtils::d(QStringLiteral("数据库版本: ") + QString::number(kVersion));
    co_return db;
}

template <typename Dao>
Dao& AppDatabase::lazy(std::unique_ptr<Dao>& dao) {
    // The object is built on worker_, and those of the seeded tables keep a reference to it, so
    // none may be used after this AppDatabase is gone. The check takes no lock: two threads must
    // not call the same accessor at once.
    if (!dao) dao = std::make_unique<Dao>(worker_);
    return *dao;
}

// The first call only makes the object; a row is written when its insertItem is called.
FunDao& AppDatabase::funDao() {
    return lazy(funDao_);
}
PrinterDao& AppDatabase::printerDao() {
    return lazy(printerDao_);
}
ModelDao& AppDatabase::modelDao() {
    return lazy(modelDao_);
}
MenuFunDao& AppDatabase::menuFunDao() {
    return lazy(menuFunDao_);
}
MenuDao& AppDatabase::menuDao() {
    return lazy(menuDao_);
}
PrinterMenuDao& AppDatabase::printerMenuDao() {
    return lazy(printerMenuDao_);
}
LogsDao& AppDatabase::logsDao() {
    return lazy(logsDao_);
}

} // namespace molv
