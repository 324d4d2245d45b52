#include "app/src/generated/prisma/store_transaction.h"

#include "app/orm/engine_link.h"
#include "app/tool/log.h"
#include "platform/engine/detach.h"

namespace molv {

namespace {

// A rollback that fails has nothing left to undo: the engine ends a transaction whose step failed,
// whose time ran out or whose process stopped.
QCoro::Task<void> rollback(std::shared_ptr<EngineLink> link, QByteArray id) {
    try {
        co_await EngineLink::endTransaction(link, id, /*commit=*/false);
    } catch (const std::exception& e) {
        log::debugLog(QStringLiteral("A store transaction ended before its rollback: ") + QString::fromUtf8(e.what()));
    }
}

// Every migrated store has its version row; an update that keeps the value takes its lock.
QCoro::Task<void> lockVersionRow(StoreTransaction transaction) {
    const QString sql = QStringLiteral("UPDATE `Migrate` SET `version` = `version`");
    const nlohmann::ordered_json none = nlohmann::ordered_json::array();
    co_await transaction.executeRaw(sql, none);
}

} // namespace

StoreTransaction::State::~State() {
    if (!ended) detach(rollback(client->engine(), id));
}

QCoro::Task<StoreTransaction> StoreTransaction::begin(std::shared_ptr<AppPrismaClient> client) {
    const QByteArray id = co_await EngineLink::beginTransaction(client->engine(), kTimeoutMs);
    auto state = std::make_shared<State>();
    state->client = std::move(client);
    state->id = id;
    co_return StoreTransaction(std::move(state));
}

// NOLINTNEXTLINE(performance-unnecessary-value-param)
QCoro::Task<nlohmann::ordered_json> StoreTransaction::executeRaw(QString sql, nlohmann::ordered_json parameters) const {
    return state_->client->executeRaw(std::move(sql), std::move(parameters), state_->id);
}

QCoro::Task<void> StoreTransaction::commit() const {
    // Ended whatever the answer: a commit that failed was rolled back by the engine.
    state_->ended = true;
    return EngineLink::endTransaction(state_->client->engine(), state_->id, /*commit=*/true);
}

QCoro::Task<void> StoreTransaction::lockGroupWrites() const {
    return lockVersionRow(*this);
}

} // namespace molv
