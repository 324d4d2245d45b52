// The store client that the add-printer and add-user dialogs use. A shared handle, so that a client
// replaced by a new login lives on until the operation that holds it has ended.
#pragma once
#include "app/src/generated/prisma/app_prisma_client.h"

#include <memory>

namespace molv::dialog_store {

std::shared_ptr<AppPrismaClient> client();
void setClient(std::shared_ptr<AppPrismaClient> client);

} // namespace molv::dialog_store
