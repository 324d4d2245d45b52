// The store operations through the real client and the real engine, on SQLite and on MariaDB, from
// one table of cases.
#include "app/orm/prisma_error.h"
#include "app/src/generated/prisma/app_prisma_client.h"
#include "platform/engine/settings.h"
#include "tests/app/orm/store_test_env.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

namespace molv {
namespace {

const char* const kSqliteTables[] = {
    R"(CREATE TABLE "Migrate" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "version" INTEGER NOT NULL DEFAULT 0);)",
    R"(CREATE TABLE "User" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "userName" TEXT NOT NULL, "password" TEXT NOT NULL,
       "model" TEXT NOT NULL, "type" INTEGER NOT NULL, "add_del_flag" INTEGER NOT NULL, "edit_flag" INTEGER NOT NULL, "group_ids" TEXT NOT NULL);)",
    R"(CREATE TABLE "tb_device" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "group_id" INTEGER NOT NULL, "name" TEXT NOT NULL,
       "status" INTEGER, "model" TEXT NOT NULL, "interface" INTEGER NOT NULL, "sn" TEXT, "version" TEXT, "serial_number" TEXT,
       "baud_rate" INTEGER, "parity_check" TEXT, "stop_bit" TEXT, "ip" TEXT, "port" TEXT, "lpt" TEXT);)",
    R"(CREATE UNIQUE INDEX "User_userName_key" ON "User"("userName");)",
};

const char* const kMysqlTables[] = {
    "CREATE TABLE `Migrate` (`id` INTEGER NOT NULL AUTO_INCREMENT, `version` INTEGER NOT NULL DEFAULT 0, PRIMARY KEY "
    "(`id`)) "
    "DEFAULT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;",
    "CREATE TABLE `User` (`id` INTEGER NOT NULL AUTO_INCREMENT, `userName` VARCHAR(191) NOT NULL, `password` "
    "VARCHAR(191) NOT NULL, "
    "`model` VARCHAR(191) NOT NULL, `type` INTEGER NOT NULL, `add_del_flag` INTEGER NOT NULL, `edit_flag` INTEGER NOT "
    "NULL, "
    "`group_ids` VARCHAR(191) NOT NULL, UNIQUE INDEX `User_userName_key`(`userName`), PRIMARY KEY (`id`)) "
    "DEFAULT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;",
    "CREATE TABLE `tb_device` (`id` INTEGER NOT NULL AUTO_INCREMENT, `group_id` INTEGER NOT NULL, `name` VARCHAR(191) "
    "NOT NULL, "
    "`status` INTEGER NULL, `model` VARCHAR(191) NOT NULL, `interface` INTEGER NOT NULL, `sn` VARCHAR(191) NULL, "
    "`version` VARCHAR(191) NULL, `serial_number` VARCHAR(191) NULL, `baud_rate` INTEGER NULL, `parity_check` "
    "VARCHAR(191) NULL, "
    "`stop_bit` VARCHAR(191) NULL, `ip` VARCHAR(191) NULL, `port` VARCHAR(191) NULL, `lpt` VARCHAR(191) NULL, PRIMARY "
    "KEY (`id`)) "
    "DEFAULT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;",
};

UserCreateInput newUser(QString name) {
    return UserCreateInput{name, QStringLiteral("pw"), QString(), 7, 1, 0, QStringLiteral("1")};
}

UserWhereInput byName(QString name) {
    return UserWhereInput{std::nullopt, StringFilter{name}, std::nullopt};
}

// Each case runs on a store that holds the user "admin" (id 1, type 7) and answers a text that the
// table compares per dialect.
using Case = QCoro::Task<QString> (*)(const AppPrismaClient* client);

QString names(const std::vector<User>& users) {
    QStringList list;
    for (const User& u : users) list << u.userName;
    return list.join(u'|');
}

QCoro::Task<QString> noMatch(const AppPrismaClient* c) {
    auto found = co_await c->user().findFirst(byName(QStringLiteral("nobody")));
    co_return found ? QStringLiteral("found") : QStringLiteral("nothing");
}

QCoro::Task<QString> findManyAll(const AppPrismaClient* c) {
    co_await c->user().create(newUser(QStringLiteral("second")));
    co_return names(co_await c->user().findMany());
}

QCoro::Task<QString> deleteNone(const AppPrismaClient* c) {
    AffectedRowsOutput out = co_await c->user().deleteMany(UserWhereInput{IntFilter{}, std::nullopt, std::nullopt});
    std::vector<User> left = co_await c->user().findMany();
    co_return QString::number(*out.count) + u' ' + QString::number(left.size());
}

QCoro::Task<QString> deleteSome(const AppPrismaClient* c) {
    co_await c->user().create(newUser(QStringLiteral("b")));
    co_await c->user().create(newUser(QStringLiteral("c")));
    std::vector<std::int64_t> ids{1, 3};
    UserWhereInput where{IntFilter{ids}, std::nullopt, std::nullopt};
    AffectedRowsOutput out = co_await c->user().deleteMany(where);
    std::vector<User> left = co_await c->user().findMany();
    co_return QString::number(*out.count) + u' ' + names(left);
}

QCoro::Task<QString> roundTrip(const AppPrismaClient* c) {
    const QStringList tricky{QStringLiteral("quote\"d"),
                             QStringLiteral("back\\slash"),
                             QStringLiteral("line\nfeed"),
                             QStringLiteral("brace}"),
                             QStringLiteral("paren)"),
                             QStringLiteral("comma, blank"),
                             QStringLiteral("打印机 プリンタ 프린터"),
                             QStringLiteral("tab\tand \U0001F600")};
    QStringList wrong;
    for (const QString& name : tricky) {
        std::optional<User> made = co_await c->user().create(newUser(name));
        std::optional<User> read = co_await c->user().findFirst(byName(name));
        if (!made || made->userName != name || !read || read->userName != name) wrong << name;
    }
    co_return wrong.isEmpty() ? QStringLiteral("all") : wrong.join(u'|');
}

QCoro::Task<QString> duplicate(const AppPrismaClient* c) {
    co_await c->user().create(newUser(QStringLiteral("admin")));
    co_return QStringLiteral("created");
}

QCoro::Task<QString> updateMissing(const AppPrismaClient* c) {
    UserUpdateInput data;
    data.type = IntFieldUpdateOperationsInput{5};
    co_await c->user().update(data, UserWhereUniqueInput{99});
    co_return QStringLiteral("updated");
}

QCoro::Task<QString> equalsCase(const AppPrismaClient* c) {
    auto found = co_await c->user().findFirst(byName(QStringLiteral("ADMIN")));
    co_return found ? QStringLiteral("found") : QStringLiteral("nothing");
}

QCoro::Task<QString> arithmetic(const AppPrismaClient* c) {
    QStringList steps;
    const IntFieldUpdateOperationsInput ops[] = {{std::nullopt, 3},
                                                 {std::nullopt, std::nullopt, 20},
                                                 {std::nullopt, std::nullopt, std::nullopt, 3},
                                                 {std::nullopt, std::nullopt, std::nullopt, std::nullopt, 4}};
    for (const auto& op : ops) {
        UserUpdateInput data;
        data.type = op;
        std::optional<User> u = co_await c->user().update(data, UserWhereUniqueInput{1});
        steps << QString::number(u ? u->type : 0);
    }
    co_return steps.join(u' '); // 7+3, -20, *3, /4 truncated toward zero
}

QCoro::Task<QString> divideByZero(const AppPrismaClient* c) {
    UserUpdateInput data;
    data.type = IntFieldUpdateOperationsInput{std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0};
    co_await c->user().update(data, UserWhereUniqueInput{1});
    co_return QStringLiteral("divided");
}

QCoro::Task<QString> emptyUpdate(const AppPrismaClient* c) {
    std::optional<User> u = co_await c->user().update(UserUpdateInput{}, UserWhereUniqueInput{1});
    co_return u ? u->userName + QString::number(u->type) : QStringLiteral("nothing");
}

QCoro::Task<QString> deviceNulls(const AppPrismaClient* c) {
    TbDeviceCreateInput in;
    in.groupId = 1;
    in.name = QStringLiteral("P1");
    in.model = QStringLiteral("M");
    in.interface = 2;
    in.port = QStringLiteral("9100");
    std::optional<TbDevice> made = co_await c->tbDevice().create(in);
    TbDevice changed = *made;
    changed.name = QStringLiteral("P2");
    changed.ip.reset(); // null: the stored ip stays as it is
    co_await c->tbDevice().update(TbDeviceUpdateInput::fromJson(wrapAsSet(changed.toJson())),
                                  TbDeviceWhereUniqueInput{made->id});
    std::optional<TbDevice> read = co_await c->tbDevice().findFirst(
        TbDeviceWhereInput{std::nullopt, std::nullopt, StringFilter{QStringLiteral("M")}, std::nullopt,
                           StringNullableFilter{QStringLiteral("9100")}});
    co_return QString::fromStdString(read ? read->toJson().dump() : std::string("nothing"));
}

QCoro::Task<QString> migrateRow(const AppPrismaClient* c) {
    std::optional<Migrate> none = co_await c->migrate().findFirst();
    std::optional<Migrate> made = co_await c->migrate().create();
    std::optional<Migrate> set =
        co_await c->migrate().update(MigrateUpdateInput{{1}}, MigrateWhereUniqueInput{made->id});
    QString first = none ? QStringLiteral("row") : QStringLiteral("none");
    co_return first + u' ' + QString::number(made->version) + u' ' + QString::number(set->version);
}

QCoro::Task<QString> rawWithParameters(const AppPrismaClient* c) {
    nlohmann::ordered_json parameters = nlohmann::ordered_json::array();
    parameters.push_back(std::string("'; DROP TABLE User; --"));
    parameters.push_back(std::string("admin"));
    QString sql = QStringLiteral("UPDATE User SET password = ? WHERE userName = ?");
    nlohmann::ordered_json n = co_await c->executeRaw(sql, parameters);
    std::optional<User> u = co_await c->user().findFirst(byName(QStringLiteral("admin")));
    co_return QString::number(n.get<int>()) + u->password;
}

QCoro::Task<QString> rawTwoStatements(const AppPrismaClient* c) {
    QString sql = QStringLiteral("DELETE FROM User; DELETE FROM tb_group");
    co_await c->executeRaw(sql);
    co_return QStringLiteral("ran");
}

struct StoreCase {
    const char* name;
    Case run;
    const char* sqlite;
    const char* mysql; // nullptr: as on SQLite
};

const StoreCase kCases[] = {
    {"NoMatchGivesNothing", &noMatch, "nothing", nullptr},
    {"FindManyWithoutWhere", &findManyAll, "admin|second", nullptr},
    {"DeleteManyEmptyInCountsZero", &deleteNone, "0 1", nullptr},
    {"DeleteManyIn", &deleteSome, "2 b", nullptr},
    {"TrickyNamesRoundTrip", &roundTrip, "all", nullptr},
    {"DuplicateUserName", &duplicate, "error: Unique constraint failed on the fields: (`userName`)", nullptr},
    {"UpdateOfMissingRowFails", &updateMissing,
     "error: An operation failed because it depends on one or more records that were required but not found. Record to "
     "update not found.",
     nullptr},
    {"EqualsFollowsCollation", &equalsCase, "nothing", "found"},
    {"IntegerOperations", &arithmetic, "10 -10 -30 -7", nullptr},
    {"DivisionByZeroFails", &divideByZero, "error: Value out of range for the type. Division by zero on User.type",
     nullptr},
    {"EmptyDataChangesNothing", &emptyUpdate, "admin7", nullptr},
    {"NullFieldLeavesColumn", &deviceNulls,
     R"({"id":1,"group_id":1,"name":"P2","model":"M","interface":2,"port":"9100"})", nullptr},
    {"MigrateRow", &migrateRow, "none 0 1", nullptr},
    {"RawBindsParameters", &rawWithParameters, "1'; DROP TABLE User; --", nullptr},
    {"RawRefusesSecondStatement", &rawTwoStatements, "error: Raw query failed: a raw call takes one statement.",
     nullptr},
};

struct Param {
    PrismaProvider provider;
    const StoreCase* c;
};

class StoreOperations : public testing::TestWithParam<Param> {
protected:
    void SetUp() override {
        test::installEngine(dir_.path());
        if (GetParam().provider == PrismaProvider::mysql) {
            if (qEnvironmentVariableIsEmpty("MOLV_TEST_MYSQL_URL")) GTEST_SKIP() << "MOLV_TEST_MYSQL_URL is not set";
            mysql_ = std::make_unique<test::MysqlDatabase>();
            ASSERT_FALSE(mysql_->url().isEmpty()) << "cannot create a database on the test MariaDB";
            client_ = std::make_unique<AppPrismaClient>(PrismaProvider::mysql, mysql_->url());
            for (const char* sql : kMysqlTables) test::await(client_->executeRaw(QString::fromUtf8(sql)));
        } else {
            client_ = std::make_unique<AppPrismaClient>(
                PrismaProvider::sqlite, QString(),
                Datasources{QStringLiteral("file:") + dir_.path() + QStringLiteral("/orm.db")});
            for (const char* sql : kSqliteTables) test::await(client_->executeRaw(QString::fromUtf8(sql)));
        }
        test::await(client_->user().create(newUser(QStringLiteral("admin"))));
    }
    void TearDown() override {
        if (client_) test::await(client_->disconnect());
        client_.reset();
        mysql_.reset();
    }

    test::ProgramDir dir_;
    test::NoRetryWait noWait_;
    std::unique_ptr<test::MysqlDatabase> mysql_;
    std::unique_ptr<AppPrismaClient> client_;
};

QCoro::Task<QString> outcome(Case run, const AppPrismaClient* client) {
    try {
        co_return co_await run(client);
    } catch (const PrismaError& e) {
        co_return QStringLiteral("error: ") + e.message();
    }
}

TEST_P(StoreOperations, AnswersAsExpected) {
    const StoreCase& c = *GetParam().c;
    const char* expected = GetParam().provider == PrismaProvider::mysql && c.mysql ? c.mysql : c.sqlite;
    EXPECT_EQ(test::await(outcome(c.run, client_.get())).toStdString(), expected);
}

std::vector<Param> allParams() {
    std::vector<Param> out;
    for (PrismaProvider p : {PrismaProvider::sqlite, PrismaProvider::mysql})
        for (const StoreCase& c : kCases) out.push_back({p, &c});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Store, StoreOperations, testing::ValuesIn(allParams()), [](const auto& info) {
    return std::string(info.param.provider == PrismaProvider::mysql ? "MariaDb_" : "Sqlite_") + info.param.c->name;
});

} // namespace
} // namespace molv
