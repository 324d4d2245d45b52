/*
 * Runs the login's store access as coroutines: open sets up the client on the chosen data source
 * and has to finish first, because the look-up and the re-hash each fetch the process-wide client
 * when they run.
 */
#include "app/login/login_store.h"

#include "app/orm/creat_prisma.h"
#include "app/src/generated/prisma/app_prisma_client.h"

namespace molv::login_store {

QCoro::Task<void> open(DatabaseConfig config) {
    co_await creat_prisma::createPrismaClient(std::move(config));
}

QCoro::Task<std::vector<User>> usersNamed(QString userName) {
    // The name is a bound filter value; the password never goes into a query.
    std::shared_ptr<AppPrismaClient> client = DataBaseInfo::prisma();
    UserWhereInput where;
    where.userName = StringFilter{userName};
    // The client pointer stays in the coroutine's frame, so the client outlives the wait.
    const UserHandle users = client->user();
    co_return co_await users.findMany(where);
}

QCoro::Task<void> storePasswordHash(std::int64_t id, QString hashed) {
    std::shared_ptr<AppPrismaClient> client = DataBaseInfo::prisma();
    UserUpdateInput data;
    data.password = StringFieldUpdateOperationsInput{hashed};
    UserWhereUniqueInput where;
    where.id = id;
    const UserHandle users = client->user();
    co_await users.update(data, where);
}

} // namespace molv::login_store
