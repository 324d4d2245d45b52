// What the login needs of the store: a new client on the chosen data source, the rows of one user
// name, and the re-hash of a row that still holds a clear password.
#pragma once
#include "app/orm/database_config.h"
#include "app/src/generated/prisma/prisma_models.h"

#include <QCoroTask>
#include <vector>

namespace molv::login_store {

// Replaces the process-wide client by one on this data source, connects and migrates it. Its own
// failures do not reach the caller; the look-up that follows fails instead.
QCoro::Task<void> open(DatabaseConfig config);
// The rows whose user name the store takes as equal to this one (MySQL ignores case). Throws when
// the store cannot be asked.
QCoro::Task<std::vector<User>> usersNamed(QString userName);
// Stores the hashed form of the password in the row.
QCoro::Task<void> storePasswordHash(std::int64_t id, QString hashed);

} // namespace molv::login_store
