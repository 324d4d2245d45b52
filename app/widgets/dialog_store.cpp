/*
 * Keeps one process-wide shared handle: setClient must have stored a client before client() is
 * called, which throws while the handle is empty.
 */
#include "app/widgets/dialog_store.h"

#include <stdexcept>

namespace molv::dialog_store {
namespace {
std::shared_ptr<AppPrismaClient>& held() {
    static std::shared_ptr<AppPrismaClient> c;
    return c;
}
} // namespace

std::shared_ptr<AppPrismaClient> client() {
    if (!held()) throw std::runtime_error("no store client");
    return held();
}

void setClient(std::shared_ptr<AppPrismaClient> client) {
    // Storing null makes client() throw again.
    held() = std::move(client);
}

} // namespace molv::dialog_store
