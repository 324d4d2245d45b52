/*
 * Prepares the schema text, gives it in base64 to one EngineLink and shares that link with each
 * handle and raw statement. The database address either is written into the schema or goes to the
 * link as an override, which the constructor decides. Handles made with a transaction id carry it
 * beside the link, so the same operations serve both cases. Nothing reaches the database before
 * connect or a first operation is called on the link.
 */
#include "app/src/generated/prisma/app_prisma_client.h"

#include "app/orm/engine_link.h"
#include "app/orm/mysql_address.h"
#include "app/src/generated/prisma/query_text.h"
#include "app/src/generated/prisma/scalar_field_enums.h"
#include "app/tool/log_utils.h"

#include <QCoroTask>
#include <QRegularExpression>

namespace molv {

namespace {

// Each name is joined to a verb to form the engine's field, so it must equal the model name in
// kSchema, case included: "User" but "tb_device".
constexpr prisma_handle::Table kUserTable{"User", &userColumns};
constexpr prisma_handle::Table kTbDeviceTable{"tb_device", &tbDeviceColumns};
constexpr prisma_handle::Table kTbGroupTable{"tb_group", &tbGroupColumns};

// rewriteDatasource finds the datasource block by its shape, so its closing brace must stay alone
// at the start of a line.
const char* const kSchema = R"(generator client {
  provider = "molv_orm_generate"
}

datasource db {
  provider = "sqlite"
  url      = env("DATABASE_URL")
}

model Migrate {
  id      Int @id @default(autoincrement())
  version Int @default(0)
}

model User {
  id           Int    @id @default(autoincrement())
  userName     String @unique
  password     String
  model        String
  type         Int
  add_del_flag Int
  edit_flag    Int
  group_ids    String
}

model tb_device {
  id            Int     @id @default(autoincrement())
  group_id      Int
  name          String
  status        Int?
  model         String
  interface     Int
  sn            String?
  version       String?
  serial_number String?
  baud_rate     Int?
  parity_check  String?
  stop_bit      String?
  ip            String?
  port          String?
  lpt           String?
}

model tb_group {
  id       Int     @id @default(autoincrement())
  name     String
  type     Int
  ip_start String?
  ip_end   String?
}

)";

// Every match of the stored block is replaced by one naming the provider and the URL, inserted as it
// is (no group substitution).
QString rewriteDatasource(QString schema, PrismaProvider provider, const QString& url) {
    // The match is lazy and its dot takes line breaks, so it ends at the first line that is only a
    // closing brace. A greedy match would run on to the end of tb_group and swallow the models.
    static const QRegularExpression block(QStringLiteral("datasource db \\{.+?\\n\\}\\n"),
                                          QRegularExpression::DotMatchesEverythingOption);
    // The URL is joined on after arg() has run, so a percent sequence in it, such as %1 or %20, is
    // kept as it is.
    const QString replacement =
        QStringLiteral("datasource db {\n  provider = \"%1\"\n  url      = \"").arg(providerName(provider)) + url +
        QStringLiteral("\"\n}\n");
    QString out;
    qsizetype from = 0;
    // Copies the text between matches and puts the replacement where each match stood. With the
    // one stored block, the loop copies the generator part and the return adds the models; with no
    // match the schema comes back unchanged.
    for (auto it = block.globalMatch(schema); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += schema.mid(from, m.capturedStart() - from) + replacement;
        from = m.capturedEnd();
    }
    return out + schema.mid(from);
}

// A coroutine that owns its link, text and transaction id, so it can go on after the caller's
// locals are gone.
QCoro::Task<nlohmann::ordered_json> rawStatement(std::shared_ptr<EngineLink> link, QString text,
                                                 QByteArray transaction) {
    nlohmann::ordered_json data = co_await EngineLink::send(link, text, /*mutation=*/true, transaction);
    // A reply without the executeRaw field becomes a JSON null here, while the model operations
    // throw when the data is not an object.
    if (!data.is_object() || !data.contains("executeRaw")) co_return nlohmann::ordered_json();
    co_return data["executeRaw"];
}

} // namespace

QString AppPrismaClient::storedSchemaText() {
    return QString::fromUtf8(kSchema);
}

AppPrismaClient::AppPrismaClient(PrismaProvider provider, QString url, std::optional<Datasources> datasources) {
    schemaText_ = storedSchemaText();
    bool rejected = false;
    if (!datasources) {
        // The address was typed by the operator and lands inside the schema text.
        if (provider == PrismaProvider::mysql && !mysql_address::isAcceptableUrl(url)) {
            // The constructor does not throw: the schema keeps its stored block, and the link is
            // still made and then told to reject, so link_ is never null for the handles.
            rejected = true;
            LogUtils::d(QStringLiteral("The MySQL database address is not valid; the store client will not start"));
        } else {
            schemaText_ = rewriteDatasource(schemaText_, provider, url);
        }
    }
    std::map<QString, QString> overrides;
    // Without a db value the map stays empty and the block's env("DATABASE_URL") remains the
    // source of the address.
    if (datasources && datasources->db) overrides.emplace(QStringLiteral("db"), *datasources->db);
    link_ = std::make_shared<EngineLink>(schemaText_.toUtf8().toBase64(), std::move(overrides));
    if (rejected) link_->reject(QStringLiteral("The MySQL database address is not valid"));
}

AppPrismaClient::~AppPrismaClient() {
    // Handles hold their own shared_ptr to the link, so releasing link_ alone might not end the
    // engine.
    link_->kill();
}

UserHandle AppPrismaClient::user() const {
    return UserHandle(link_, kUserTable);
}
TbDeviceHandle AppPrismaClient::tbDevice() const {
    return TbDeviceHandle(link_, kTbDeviceTable);
}
TbGroupHandle AppPrismaClient::tbGroup() const {
    return TbGroupHandle(link_, kTbGroupTable);
}
MigrateHandle AppPrismaClient::migrate() const {
    return MigrateHandle(link_);
}

QCoro::Task<void> AppPrismaClient::connect() const {
    return EngineLink::start(link_);
}
QCoro::Task<void> AppPrismaClient::disconnect() const {
    return EngineLink::stop(link_);
}

// Task-returning routines take their arguments by value (see docs/CONVENTIONS.md).
// NOLINTNEXTLINE(performance-unnecessary-value-param)
QCoro::Task<nlohmann::ordered_json> AppPrismaClient::executeRaw(QString sql, nlohmann::ordered_json parameters) const {
    // The query text is built before the task starts, so the task needs neither sql and parameters
    // nor this client.
    return rawStatement(link_, query_text::rawStatement(sql, parameters), {});
}

UserHandle AppPrismaClient::user(QByteArray transaction) const {
    // An empty id gives the same route as the getter without arguments, since ModelHandle then
    // fills in an empty transaction itself.
    return UserHandle(prisma_handle::Route{link_, std::move(transaction)}, kUserTable);
}
TbDeviceHandle AppPrismaClient::tbDevice(QByteArray transaction) const {
    return TbDeviceHandle(prisma_handle::Route{link_, std::move(transaction)}, kTbDeviceTable);
}
TbGroupHandle AppPrismaClient::tbGroup(QByteArray transaction) const {
    return TbGroupHandle(prisma_handle::Route{link_, std::move(transaction)}, kTbGroupTable);
}
// NOLINTNEXTLINE(performance-unnecessary-value-param)
QCoro::Task<nlohmann::ordered_json> AppPrismaClient::executeRaw(QString sql, nlohmann::ordered_json parameters,
                                                                QByteArray transaction) const {
    return rawStatement(link_, query_text::rawStatement(sql, parameters), std::move(transaction));
}

} // namespace molv
