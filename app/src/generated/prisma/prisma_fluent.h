// The awaitable results of create, findFirst and update: awaiting one gives the record, or nothing.
#pragma once
#include "app/src/generated/prisma/prisma_models.h"

#include <QCoroTask>
#include <optional>

namespace molv {

template <typename Record>
class PrismaFluent : public QCoro::Task<std::optional<Record>> {
public:
    PrismaFluent(QCoro::Task<std::optional<Record>>&& task) : QCoro::Task<std::optional<Record>>(std::move(task)) {}
};

using TbDeviceFluent = PrismaFluent<TbDevice>;
using TbGroupFluent = PrismaFluent<TbGroup>;
using UserFluent = PrismaFluent<User>;
using MigrateFluent = PrismaFluent<Migrate>;

} // namespace molv
