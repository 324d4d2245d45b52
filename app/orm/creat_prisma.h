// The process-wide store client and the factory that replaces it at every login.
#pragma once
#include "app/orm/database_config.h"

#include <QCoroTask>
#include <QString>
#include <memory>

namespace molv {

class AppPrismaClient;

class DataBaseInfo {
public:
    // The client every store operation goes through. Until the first login it is a placeholder for
    // SQLite with no address that is never started. Tasks that use it keep their own reference, so a
    // client replaced under a running operation lives until that operation ends.
    static std::shared_ptr<AppPrismaClient> prisma();
    // Only the factory replaces it (and tests).
    static void setPrisma(std::shared_ptr<AppPrismaClient> client);
};

namespace creat_prisma {

// "mysql://" user ":" password "@" address, user and password percent-encoded as URL user-info
// (every byte but A-Z a-z 0-9 - . _ ~), the address as typed.
QString mysqlUrl(const DatabaseConfig& config);

// Builds a client for the chosen data source, stops the one it replaces, connects the new one and
// migrates its store. Never raises: every failure is printed, and the caller learns of it from its
// next store operation.
QCoro::Task<void> createPrismaClient(DatabaseConfig config);
// Connects the current client in a busy phase; on failure it is stopped again.
QCoro::Task<void> connectToDatabase();
// Stops the current client's engine.
QCoro::Task<void> disconnectFromDatabase();

} // namespace creat_prisma
} // namespace molv
