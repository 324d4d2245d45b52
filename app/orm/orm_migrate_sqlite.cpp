#include "app/orm/orm_migrate.h"

namespace molv::orm_migrate_sqlite {

namespace {
const char kVersionTable[] =
    R"(CREATE TABLE IF NOT EXISTS "Migrate" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "version" INTEGER NOT NULL DEFAULT 0);)";

// Safe to run again after a failure part-way: every object is made only when it is missing.
const char kVersionOne[] = R"(    -- CreateTable
CREATE TABLE IF NOT EXISTS "User" (
    "id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
    "userName" TEXT NOT NULL,
    "password" TEXT NOT NULL,
    "model" TEXT NOT NULL,
    "type" INTEGER NOT NULL,
    "add_del_flag" INTEGER NOT NULL,
    "edit_flag" INTEGER NOT NULL,
    "group_ids" TEXT NOT NULL
);
-- CreateTable
CREATE TABLE IF NOT EXISTS "tb_device" (
    "id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
    "group_id" INTEGER NOT NULL,
    "name" TEXT NOT NULL,
    "status" INTEGER,
    "model" TEXT NOT NULL,
    "interface" INTEGER NOT NULL,
    "sn" TEXT,
    "version" TEXT,
    "serial_number" TEXT,
    "baud_rate" INTEGER,
    "parity_check" TEXT,
    "stop_bit" TEXT,
    "ip" TEXT,
    "port" TEXT,
    "lpt" TEXT
);
-- CreateTable
CREATE TABLE IF NOT EXISTS "tb_group" (
    "id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
    "name" TEXT NOT NULL,
    "type" INTEGER NOT NULL,
    "ip_start" TEXT,
    "ip_end" TEXT
);
-- CreateIndex
CREATE UNIQUE INDEX IF NOT EXISTS "User_userName_key" ON "User"("userName");
    )";
} // namespace

QCoro::Task<void> ormDatabaseMigrateSqlite(std::shared_ptr<AppPrismaClient> client) {
    return orm_migrate::migrate(std::move(client), {QString::fromUtf8(kVersionTable), QString::fromUtf8(kVersionOne)});
}

} // namespace molv::orm_migrate_sqlite
