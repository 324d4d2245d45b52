#include "app/orm/orm_migrate.h"

#include "app/authentication/password_hash.h"
#include "app/src/generated/prisma/app_prisma_client.h"
#include "platform/engine/settings.h"

#include <QRegularExpression>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace molv::orm_migrate {

namespace {
using Json = nlohmann::ordered_json;

// The seeds bind their values and insert only while no row 1 exists, so a seed that failed is tried
// again at the next connect (the version is recorded after them). One text serves both dialects.
const QString kDefaultGroup = QStringLiteral(
    "Insert into  tb_group(id,name,type,ip_start,ip_end) SELECT ?,?,?,?,? FROM (SELECT 1 AS one) AS seed "
    "WHERE NOT EXISTS (SELECT 1 FROM tb_group WHERE id = 1)");
const QString kAdministrator = QStringLiteral(
    "Insert into  User(id,userName,password,model,type,add_del_flag,edit_flag,group_ids) SELECT ?,?,?,?,?,?,?,? "
    "FROM (SELECT 1 AS one) AS seed WHERE NOT EXISTS (SELECT 1 FROM User WHERE id = 1)");

QCoro::Task<void> seedDefaultGroup(std::shared_ptr<AppPrismaClient> client) {
    const Json values = Json::array({1, "defaultGroupName", 0, "", ""});
    co_await client->executeRaw(kDefaultGroup, values);
}

// The administrator's password is the hash of the initial administrator password setting; without
// that setting nobody could ever log in, so the seed refuses and the next connect tries again.
QCoro::Task<void> seedAdministrator(std::shared_ptr<AppPrismaClient> client) {
    const QString initial = Settings::instance().initialAdminPassword();
    if (initial.isEmpty())
        throw std::runtime_error("the initial administrator password is not set; the administrator is not created");
    const QString stored = co_await password_hash::hash(initial);
    const Json values = Json::array({1, "admin", stored.toStdString(), " ", 0, 1, 1, "1"});
    co_await client->executeRaw(kAdministrator, values);
}
} // namespace

QStringList splitSQL(const QString& script) {
    static const QRegularExpression statement(QStringLiteral("([^\\n ].+?;)[\\n]?"),
                                              QRegularExpression::DotMatchesEverythingOption);
    QStringList out;
    for (auto it = statement.globalMatch(script); it.hasNext();) out << it.next().captured(0);
    return out;
}

QCoro::Task<void> runScript(std::shared_ptr<AppPrismaClient> client, QString script) {
    for (const QString& sql : splitSQL(script)) co_await client->executeRaw(sql);
}

QCoro::Task<void> recordVersion(std::shared_ptr<AppPrismaClient> client, int version, std::int64_t rowId) {
    MigrateUpdateInput data;
    data.version.set = version;
    co_await client->migrate().update(data, MigrateWhereUniqueInput{rowId});
}

QCoro::Task<void> migrate(std::shared_ptr<AppPrismaClient> client, Dialect dialect) {
    co_await client->executeRaw(dialect.versionTable);
    std::optional<Migrate> row = co_await client->migrate().findFirst();
    if (!row) row = co_await client->migrate().create();
    if (!row) throw std::runtime_error("the store did not return its version row");
    if (row->version != 0) co_return; // 1 is current; a later version is not ours to touch
    // The script first (it can be re-run), then the seeds, then the version: a failure anywhere
    // leaves version 0 and the next connect repeats the whole step.
    co_await runScript(client, dialect.versionOneScript);
    co_await seedDefaultGroup(client);
    co_await seedAdministrator(client);
    co_await recordVersion(client, 1, row->id);
}

} // namespace molv::orm_migrate
