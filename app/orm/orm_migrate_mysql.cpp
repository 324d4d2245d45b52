#include "app/orm/orm_migrate.h"

namespace molv::orm_migrate_mysql {

namespace {
const char kVersionTable[] =
    "CREATE TABLE IF NOT EXISTS `Migrate` (`id` INTEGER NOT NULL AUTO_INCREMENT, `version` INTEGER NOT NULL DEFAULT 0, "
    "PRIMARY KEY (`id`)) DEFAULT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;";

// Safe to run again after a failure part-way: every table is made only when it is missing.
const char kVersionOne[] = R"(CREATE TABLE IF NOT EXISTS `User` (
    `id` INTEGER NOT NULL AUTO_INCREMENT,
    `userName` VARCHAR(191) NOT NULL,
    `password` VARCHAR(191) NOT NULL,
    `model` VARCHAR(191) NOT NULL,
    `type` INTEGER NOT NULL,
    `add_del_flag` INTEGER NOT NULL,
    `edit_flag` INTEGER NOT NULL,
    `group_ids` VARCHAR(191) NOT NULL,
    UNIQUE INDEX `User_userName_key`(`userName`),
    PRIMARY KEY (`id`)
) DEFAULT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
-- CreateTable
CREATE TABLE IF NOT EXISTS `tb_device` (
    `id` INTEGER NOT NULL AUTO_INCREMENT,
    `group_id` INTEGER NOT NULL,
    `name` VARCHAR(191) NOT NULL,
    `status` INTEGER NULL,
    `model` VARCHAR(191) NOT NULL,
    `interface` INTEGER NOT NULL,
    `sn` VARCHAR(191) NULL,
    `version` VARCHAR(191) NULL,
    `serial_number` VARCHAR(191) NULL,
    `baud_rate` INTEGER NULL,
    `parity_check` VARCHAR(191) NULL,
    `stop_bit` VARCHAR(191) NULL,
    `ip` VARCHAR(191) NULL,
    `port` VARCHAR(191) NULL,
    `lpt` VARCHAR(191) NULL,
    PRIMARY KEY (`id`)
) DEFAULT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
-- CreateTable
CREATE TABLE IF NOT EXISTS `tb_group` (
    `id` INTEGER NOT NULL AUTO_INCREMENT,
    `name` VARCHAR(191) NOT NULL,
    `type` INTEGER NOT NULL,
    `ip_start` VARCHAR(191) NULL,
    `ip_end` VARCHAR(191) NULL,
    PRIMARY KEY (`id`)
) DEFAULT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
    )";
} // namespace

QCoro::Task<void> ormDatabaseMigrateMysql(std::shared_ptr<AppPrismaClient> client) {
    return orm_migrate::migrate(std::move(client), {QString::fromUtf8(kVersionTable), QString::fromUtf8(kVersionOne)});
}

} // namespace molv::orm_migrate_mysql
