#include "app/databases/global_db.h"

#include "app/databases/entities.h"
#include "app/tool/assets.h"
#include "app/tool/console.h"
#include "app/tool/get_dir_by_provider.h"
#include "app/tool/log_utils.h"
#include "platform/engine/detach.h"
#include "platform/os/file_acl.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace molv {

namespace {
using Json = nlohmann::ordered_json;

const QStringList& seedTables() {
    static const QStringList tables{QStringLiteral("tb_fun"),   QStringLiteral("tb_printer"),
                                    QStringLiteral("tb_model"), QStringLiteral("tb_menu_fun"),
                                    QStringLiteral("tb_menu"),  QStringLiteral("tb_printer_menu")};
    return tables;
}

// The "RECORDS" list of one seed asset; a missing file or another form throws.
Json readRecords(const QString& path, const QString& assetName) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot read asset " + assetName + ": " + file.errorString()).toStdString());
    Json document = Json::parse(file.readAll().toStdString(), nullptr, false);
    if (document.is_discarded()) throw std::runtime_error(("asset " + assetName + " is not JSON").toStdString());
    if (!document.is_object() || !document.contains("RECORDS") || !document["RECORDS"].is_array())
        throw std::runtime_error(("asset " + assetName + " has no \"RECORDS\" list").toStdString());
    return std::move(document["RECORDS"]);
}

template <typename Entity, typename Dao>
QCoro::Task<void> insertSeedRow(std::shared_ptr<AppDatabase> db, Dao& (AppDatabase::*dao)(), Json row) {
    Entity entity = Entity::fromJson(row);
    QCoro::Task<void> insert = ((*db).*dao)().insertItem(std::move(entity));
    co_await std::move(insert);
}

void startSeedRow(const std::shared_ptr<AppDatabase>& db, const QString& table, const Json& row) {
    if (table == QLatin1String("tb_fun"))
        detach(insertSeedRow<FunEntity>(db, &AppDatabase::funDao, row));
    else if (table == QLatin1String("tb_printer"))
        detach(insertSeedRow<PrinterEntity>(db, &AppDatabase::printerDao, row));
    else if (table == QLatin1String("tb_model"))
        detach(insertSeedRow<ModelEntity>(db, &AppDatabase::modelDao, row));
    else if (table == QLatin1String("tb_menu_fun"))
        detach(insertSeedRow<MenuFunEntity>(db, &AppDatabase::menuFunDao, row));
    else if (table == QLatin1String("tb_menu"))
        detach(insertSeedRow<MenuEntity>(db, &AppDatabase::menuDao, row));
    else if (table == QLatin1String("tb_printer_menu"))
        detach(insertSeedRow<PrinterMenuEntity>(db, &AppDatabase::printerMenuDao, row));
}

// Starts one insert per seed row without waiting for any; a bad row or a refused one fails alone
// through the error hook. A missing or bad asset stops the seeding with an error.
void seed(const std::shared_ptr<AppDatabase>& db) {
    console::print(QStringLiteral("seed tables: ") + seedTables().join(QStringLiteral(", ")));
    for (const QString& table : seedTables()) {
        const QString assetName = QStringLiteral("assets/") + table + QStringLiteral(".json");
        const Json records = readRecords(assets::filePath(assetName), assetName);
        for (const Json& row : records) startSeedRow(db, table, row);
    }
}
} // namespace

GlobalDB& GlobalDB::instance() {
    static GlobalDB db;
    return db;
}

void GlobalDB::Waiter::await_suspend(std::coroutine_handle<> h) {
    slot->handle = h;
    owner->waiters_.push_back(slot);
}

void GlobalDB::releaseWaiters(const std::shared_ptr<AppDatabase>& database, const std::exception_ptr& error) {
    // Queued events run in the order they were posted, so the waiters resume in the order they asked,
    // each after the opening caller has gone on.
    while (!waiters_.empty()) {
        const std::shared_ptr<WaitSlot> slot = waiters_.front();
        waiters_.pop_front();
        slot->database = database;
        slot->error = error;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [handle = slot->handle] { handle.resume(); }, Qt::QueuedConnection);
    }
}

QCoro::Task<std::shared_ptr<AppDatabase>> GlobalDB::database() {
    LogUtils::d(QStringLiteral("---------------"));
    // co_return of a member would move from it (QCoro's return_value moves what it is given): copy.
    if (database_) co_return std::shared_ptr<AppDatabase>(database_);
    if (opening_) {
        const auto slot = std::make_shared<WaitSlot>();
        // A named awaiter: g++ 12 mishandles temporaries with destructors inside a co_await.
        Waiter waiter{this, slot};
        co_await waiter;
        if (slot->error) std::rethrow_exception(slot->error);
        co_return std::shared_ptr<AppDatabase>(slot->database);
    }
    opening_ = true;
    std::exception_ptr error;
    try {
        co_await openAndSeed();
    } catch (...) {
        error = std::current_exception();
    }
    opening_ = false;
    // Waiters are later callers: once the database has been kept they get it, even when the seeding
    // failed; only a failed opening fails them too.
    releaseWaiters(database_, database_ ? nullptr : error);
    if (error) std::rethrow_exception(error);
    LogUtils::d(QStringLiteral("数据库初始化成功"));
    co_return std::shared_ptr<AppDatabase>(database_);
}

QCoro::Task<std::shared_ptr<AppDatabase>> GlobalDB::openAndSeed() {
    console::print(QStringLiteral("1"));
    const QString path = getDirByProvider::getSpecifiedFilePath(QStringLiteral("molvLinkDatabases"),
                                                                QString::fromLatin1(AppDatabase::name()));
    console::print(QStringLiteral("db路径 ") + path);
    // Without the folder the log is kept nowhere for this run; every call reports why.
    if (path.isEmpty()) throw std::runtime_error("app.db: the folder molvLinkDatabases cannot be made");
    console::print(QStringLiteral("2"));
    const bool existed = QFileInfo::exists(path);
    LogUtils::d(QStringLiteral("isExist: ") + (existed ? QStringLiteral("true") : QStringLiteral("false")));
    console::print(QStringLiteral("3"));
    // The operation log names users and what they did: owner only, the folder too.
    os::restrictToOwner(QFileInfo(path).path().toStdString(), true);
    if (!existed) os::createOwnerOnlyFile(path.toStdString());
    QCoro::Task<std::shared_ptr<AppDatabase>> opening = AppDatabase::open(path);
    database_ = co_await std::move(opening);
    if (!existed) {
        console::print(QStringLiteral("4"));
        seed(database_);
    }
    console::print(QStringLiteral("5"));
    co_return std::shared_ptr<AppDatabase>(database_);
}

void GlobalDB::resetForTests() {
    database_.reset();
    opening_ = false;
    waiters_.clear();
}

} // namespace molv
