// The store client: the schema text, the data source and the one engine link that it owns. Each
// getter makes a new model handle bound to that link.
#pragma once
#include "app/src/generated/prisma/model_handles.h"
#include "app/src/generated/prisma/prisma_models.h"
#include "app/src/generated/prisma/prisma_provider.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

namespace molv {

class EngineLink;

class AppPrismaClient {
public:
    // Builds the schema text and the engine link; starts nothing. Without datasources the data-source
    // block names the provider and the URL; with them the block stays as stored and the URL travels
    // in the override.
    AppPrismaClient(PrismaProvider provider, QString url, std::optional<Datasources> datasources = std::nullopt);
    // Kills a running engine.
    ~AppPrismaClient();
    AppPrismaClient(const AppPrismaClient&) = delete;
    AppPrismaClient& operator=(const AppPrismaClient&) = delete;

    UserHandle user() const;
    TbDeviceHandle tbDevice() const;
    TbGroupHandle tbGroup() const;
    MigrateHandle migrate() const;

    QCoro::Task<void> connect() const;
    QCoro::Task<void> disconnect() const;
    // One SQL statement with its parameters bound to the "?" placeholders in order; the engine's value
    // (the affected rows), or null when the reply has no data.
    QCoro::Task<nlohmann::ordered_json>
    executeRaw(QString sql, nlohmann::ordered_json parameters = nlohmann::ordered_json::array()) const;

    // The same, as steps of the store transaction of that id (StoreTransaction).
    UserHandle user(QByteArray transaction) const;
    TbDeviceHandle tbDevice(QByteArray transaction) const;
    TbGroupHandle tbGroup(QByteArray transaction) const;
    QCoro::Task<nlohmann::ordered_json> executeRaw(QString sql, nlohmann::ordered_json parameters,
                                                   QByteArray transaction) const;

    QString schemaText() const { return schemaText_; }
    std::shared_ptr<EngineLink> engine() const { return link_; }

    // The stored schema text (provider sqlite, URL from the environment variable DATABASE_URL).
    static QString storedSchemaText();

private:
    QString schemaText_;
    std::shared_ptr<EngineLink> link_;
};

} // namespace molv
