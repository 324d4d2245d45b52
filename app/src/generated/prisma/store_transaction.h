// A store transaction: steps of the client that other workstations see whole or not at all. It
// holds the engine's connection until commit() or its end; one that ends without commit() is
// rolled back (the engine also rolls it back when its time runs out).
#pragma once
#include "app/src/generated/prisma/app_prisma_client.h"

#include <QByteArray>
#include <QCoroTask>
#include <memory>
#include <nlohmann/json.hpp>

namespace molv {

class StoreTransaction {
public:
    // The longest the engine keeps it open without a commit.
    static constexpr int kTimeoutMs = 10000;

    // Opens one; throws PrismaError as the operations do.
    static QCoro::Task<StoreTransaction> begin(std::shared_ptr<AppPrismaClient> client);

    UserHandle user() const { return state_->client->user(state_->id); }
    TbDeviceHandle tbDevice() const { return state_->client->tbDevice(state_->id); }
    TbGroupHandle tbGroup() const { return state_->client->tbGroup(state_->id); }
    // The number of rows the statement changed (or matched, for an update on MySQL).
    QCoro::Task<nlohmann::ordered_json> executeRaw(QString sql, nlohmann::ordered_json parameters) const;
    // Makes the steps stored; a failed commit stores none of them.
    QCoro::Task<void> commit() const;

    // Orders the store's writers of groups and group lists: the first step of their transactions.
    // It waits while another workstation's such transaction is open (a row lock on MySQL; SQLite's
    // transaction has the write lock already) and changes nothing.
    QCoro::Task<void> lockGroupWrites() const;

private:
    struct State {
        std::shared_ptr<AppPrismaClient> client;
        QByteArray id;
        bool ended = false;
        ~State();
    };
    explicit StoreTransaction(std::shared_ptr<State> state) : state_(std::move(state)) {}

    std::shared_ptr<State> state_;
};

} // namespace molv
