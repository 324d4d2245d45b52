#include "app/login/login_store.h"

#include <stdexcept>

namespace molv::login_store {

QCoro::Task<void> open(DatabaseConfig) {
    co_return;
}

QCoro::Task<std::vector<User>> usersNamed(QString) {
    throw std::runtime_error("the store client is not available");
    co_return {};
}

QCoro::Task<void> storePasswordHash(std::int64_t, QString) {
    co_return;
}

void stopEngine() {}

} // namespace molv::login_store
