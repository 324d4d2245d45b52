// The records and inputs: exact JSON keys and order, strict types, the derived update input, and the
// accepted MySQL addresses.
#include "app/orm/mysql_address.h"
#include "app/orm/prisma_error.h"
#include "app/orm/retry_rule.h"
#include "app/src/generated/prisma/prisma_inputs.h"
#include "app/src/generated/prisma/prisma_models.h"
#include "app/src/generated/prisma/scalar_field_enums.h"

#include <gtest/gtest.h>

namespace molv {
namespace {

using json = nlohmann::ordered_json;

TEST(PrismaRecords, KeysAndOrder) {
    TbDevice d;
    d.id = 3;
    d.groupId = 1;
    d.name = QStringLiteral("n");
    d.model = QStringLiteral("m");
    d.interface = 2;
    EXPECT_EQ(d.toJson().dump(), R"({"id":3,"group_id":1,"name":"n","model":"m","interface":2})");
    EXPECT_EQ(
        User{}.toJson().dump(),
        R"({"id":0,"userName":"","password":"","model":"","type":0,"add_del_flag":0,"edit_flag":0,"group_ids":""})");
    EXPECT_EQ((TbGroup{1, QStringLiteral("defaultGroupName"), 0, std::nullopt, std::nullopt}).toJson().dump(),
              R"({"id":1,"name":"defaultGroupName","type":0})");
    EXPECT_EQ(StringFilter{}.toJson().dump(), "{}");
    EXPECT_EQ((IntFilter{{1, 3}}).toJson().dump(), R"({"in":[1,3]})");
    EXPECT_EQ(IntFieldUpdateOperationsInput{}.toJson().dump(), "{}");
    EXPECT_EQ(toString(TbDeviceScalarFieldEnum::groupId), QStringLiteral("TbDeviceScalarFieldEnum.groupId"));
    EXPECT_EQ(columnName(TbDeviceScalarFieldEnum::groupId), QStringLiteral("group_id"));
}

TEST(PrismaRecords, StrictTypes) {
    const json good = json::parse(R"({"id":1,"version":0})");
    EXPECT_EQ(Migrate::fromJson(good).version, 0);
    for (const char* bad : {R"({"id":1,"version":1.5})", R"({"id":1,"version":"1"})", R"({"id":1,"version":true})",
                            R"({"id":1})", R"({"id":1,"version":null})", "[]"})
        EXPECT_THROW(Migrate::fromJson(json::parse(bad)), PrismaTypeError) << bad;
    EXPECT_THROW(TbGroup::fromJson(json::parse(R"({"id":1,"name":"g","type":0,"ip_start":5})")), PrismaTypeError);
    EXPECT_FALSE(TbGroup::fromJson(json::parse(R"({"id":1,"name":"g","type":0,"ip_start":null})")).ipStart);
}

TEST(PrismaRecords, UpdateDerivedFromARecordLeavesNullColumns) {
    TbDevice d;
    d.name = QStringLiteral("n");
    d.port = QStringLiteral("9100");
    TbDeviceUpdateInput u = TbDeviceUpdateInput::fromJson(wrapAsSet(d.toJson()));
    EXPECT_FALSE(u.ip);
    EXPECT_EQ(u.port->set, QStringLiteral("9100"));
    EXPECT_EQ(
        u.toJson().dump(),
        R"({"group_id":{"set":0},"name":{"set":"n"},"model":{"set":""},"interface":{"set":0},"port":{"set":"9100"}})");
    EXPECT_THROW(UserUpdateInput::fromJson(json::parse(R"({"type":5})")), PrismaTypeError);
}

TEST(MysqlAddress, AcceptsOnlyHostPortAndName) {
    for (const char* ok : {"localhost", "db.example.com:3306", "10.0.0.5/fleet_db", "[::1]:3307/a$b-c", "host:65535"})
        EXPECT_TRUE(mysql_address::isAcceptable(QString::fromLatin1(ok))) << ok;
    for (const char* bad :
         {"", "host:0", "host:65536", "host/db name", "host/\"db", "a@b", "host:12/db?x=1", "[zz]", "host\n"})
        EXPECT_FALSE(mysql_address::isAcceptable(QString::fromLatin1(bad))) << bad;
    EXPECT_TRUE(mysql_address::isAcceptableUrl(QStringLiteral("mysql://root:p%40ss@127.0.0.1:3306/db")));
    EXPECT_FALSE(mysql_address::isAcceptableUrl(QStringLiteral("mysql://root:p@ss@127.0.0.1/db")));
}

TEST(RetryRule, PausesGrowAndAreCapped) {
    EXPECT_EQ(retry_rule::pauseMs(1, 1.0), 100);
    EXPECT_EQ(retry_rule::pauseMs(3, 0.8), 320);
    EXPECT_EQ(retry_rule::pauseMs(10, 1.2), 30000);
}

} // namespace
} // namespace molv
