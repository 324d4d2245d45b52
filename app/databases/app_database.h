// The open app.db: its connection (on its own worker thread) and one data-access object per used
// table, each made on first request and kept.
#pragma once
#include "app/databases/daos.h"
#include "app/databases/logs_dao.h"
#include "app/databases/sqlite_worker.h"

#include <QCoroTask>
#include <QString>
#include <memory>

namespace molv {

class AppDatabase {
public:
    static constexpr int kVersion = 1;
    static const char* name() { return "app.db"; }

    // Opens (creating when missing) the file at `path`: foreign keys on at every open, and the eleven
    // tables when the file has no version yet. SQLite errors reach the caller.
    static QCoro::Task<std::shared_ptr<AppDatabase>> open(QString path);

    FunDao& funDao();
    PrinterDao& printerDao();
    ModelDao& modelDao();
    MenuFunDao& menuFunDao();
    MenuDao& menuDao();
    PrinterMenuDao& printerMenuDao();
    LogsDao& logsDao();

    SqliteWorker& worker() { return worker_; }

private:
    AppDatabase() = default;
    template <typename Dao>
    Dao& lazy(std::unique_ptr<Dao>& dao);

    SqliteWorker worker_;
    std::unique_ptr<FunDao> funDao_;
    std::unique_ptr<PrinterDao> printerDao_;
    std::unique_ptr<ModelDao> modelDao_;
    std::unique_ptr<MenuFunDao> menuFunDao_;
    std::unique_ptr<MenuDao> menuDao_;
    std::unique_ptr<PrinterMenuDao> printerMenuDao_;
    std::unique_ptr<LogsDao> logsDao_;
};

} // namespace molv
