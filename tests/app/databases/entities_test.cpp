/*
 * Checks how JSON seed rows become entities: which JSON kinds the converters accept for a member,
 * and how absent members come out in the values. A parameterised case names a table, merges a
 * small patch over a base row and runs the converter registered under that name; a refusal has to
 * be std::invalid_argument. Two plain tests cover rows that are not objects and the values at
 * fixed positions.
 */
#include "app/databases/entities.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace molv {
namespace {

using Json = nlohmann::ordered_json;

// Every converter, by table name, so that one table of cases covers the value-kind rules of all.
const std::map<std::string, std::function<void(const Json&)>>& converters() {
    // Built on first use and shared afterwards. The lambdas drop the entity, since the callers
    // look solely at whether the conversion throws.
    static const std::map<std::string, std::function<void(const Json&)>> c{
        {"fun", [](const Json& j) { FunEntity::fromJson(j); }},
        {"printer", [](const Json& j) { PrinterEntity::fromJson(j); }},
        {"model", [](const Json& j) { ModelEntity::fromJson(j); }},
        {"menu_fun", [](const Json& j) { MenuFunEntity::fromJson(j); }},
        {"menu", [](const Json& j) { MenuEntity::fromJson(j); }},
        {"printer_menu", [](const Json& j) { PrinterMenuEntity::fromJson(j); }},
    };
    return c;
}

// The base rows leave out optional members, and the {} cases confirm that they convert as they
// stand. Their mix of numbers and text matters: kModel with a numeric id is refused, and so is
// kMenuFun with a text id.
const char* kFun =
    R"({"id":1,"instructions_type":"V1","fun_name":"n","fun_code":"c","type":"1","create_time":1,"update_time":2})";
const char* kPrinter = R"({"id":1,"groupId":1,"port":9100,"create_time":1,"update_time":2})";
const char* kModel = R"({"model":"m","id":"3","instructions_type":"V1","create_time":"1","update_time":"2"})";
const char* kMenuFun = R"({"id":1,"fun_id":2,"menu_id":"3","model":"m","create_time":1,"update_time":2})";
const char* kMenu = R"({"id":"1","name":"n","pid":"0","create_time":"1","update_time":"2"})";
const char* kPrinterMenu = R"({"id":1,"model":"m","menu_id":"1","menu_name":"n","create_time":1,"update_time":2})";

struct Case {
    const char* table;
    const char* base;
    const char* patch; // members merged over the base row; null removes a member
    bool accepted;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// Case. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.table << " " << c.patch;
}

class SeedRowKinds : public ::testing::TestWithParam<Case> {};

TEST_P(SeedRowKinds, AcceptsOnlyTheKindsOfItsEntity) {
    const Case& c = GetParam();
    Json row = Json::parse(c.base);
    const Json patch = Json::parse(c.patch);
    // The string "<remove>" erases the member, while a JSON null is merged in as a value. That
    // keeps absent and null apart: a null fun_sign is accepted, a null create_time is refused.
    for (const auto& [key, value] : patch.items()) {
        if (value.is_string() && value.get<std::string>() == "<remove>")
            row.erase(key);
        else
            row[key] = value;
    }
    // at() throws for an unknown name, so a mistyped table fails its case instead of passing
    // unnoticed.
    const auto& convert = converters().at(c.table);
    if (c.accepted)
        EXPECT_NO_THROW(convert(row)) << row.dump();
    else
        EXPECT_THROW(convert(row), std::invalid_argument) << row.dump();
}

// For fun, an integer may also come as text, "7" or "-5", but the whole text has to be the number:
// "3a", " 3" and "" are refused. 18446744073709551615 is refused because it exceeds the signed
// 64-bit maximum, 9223372036854775807. The printer key is groupId, and group_id does not stand in
// for it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SeedRowKinds,
    ::testing::Values(Case{"fun", kFun, "{}", true}, Case{"fun", kFun, R"({"id":"7","create_time":"-5"})", true},
                      Case{"fun", kFun, R"({"fun_sign":null,"mess":"m"})", true},
                      Case{"fun", kFun, R"({"fun_name":"<remove>"})", false}, Case{"fun", kFun, R"({"type":1})", false},
                      Case{"fun", kFun, R"({"create_time":null})", false}, Case{"fun", kFun, R"({"id":"3a"})", false},
                      Case{"fun", kFun, R"({"id":" 3"})", false}, Case{"fun", kFun, R"({"id":""})", false},
                      Case{"fun", kFun, R"({"id":1.5})", false}, Case{"fun", kFun, R"({"id":true})", false},
                      Case{"fun", kFun, R"({"id":"99999999999999999999"})", false},
                      Case{"fun", kFun, R"({"id":18446744073709551615})", false},
                      Case{"fun", kFun, R"({"fun_sign":3})", false}, Case{"printer", kPrinter, "{}", true},
                      Case{"printer", kPrinter, R"({"groupId":"4","port":"0"})", true},
                      Case{"printer", kPrinter, R"({"remark":null,"name":"n"})", true},
                      Case{"printer", kPrinter, R"({"port":"<remove>"})", false},
                      Case{"printer", kPrinter, R"({"groupId":"<remove>","group_id":1})", false},
                      Case{"printer", kPrinter, R"({"name":5})", false}, Case{"model", kModel, "{}", true},
                      Case{"model", kModel, R"({"id":3})", false}, Case{"model", kModel, R"({"create_time":1})", false},
                      Case{"model", kModel, R"({"model":null})", false}, Case{"menu_fun", kMenuFun, "{}", true},
                      Case{"menu_fun", kMenuFun, R"({"id":"1"})", false},
                      Case{"menu_fun", kMenuFun, R"({"fun_id":"2"})", false}, Case{"menu", kMenu, "{}", true},
                      Case{"menu", kMenu, R"({"id":1})", false}, Case{"menu", kMenu, R"({"pid":0})", false},
                      Case{"printer_menu", kPrinterMenu, "{}", true},
                      Case{"printer_menu", kPrinterMenu, R"({"id":"1"})", true},
                      Case{"printer_menu", kPrinterMenu, R"({"menu_name":"<remove>"})", false}));

TEST(SeedRows, RefusesRowsThatAreNotObjects) {
    for (const auto& [table, convert] : converters())
        for (const char* row : {"[]", "1", "\"x\"", "null"})
            EXPECT_THROW(convert(Json::parse(row)), std::invalid_argument) << table << " " << row;
}

TEST(SeedRows, MissingOptionalMembersBecomeNullOrEmpty) {
    const FunEntity fun = FunEntity::fromJson(Json::parse(kFun));
    const auto values = fun.values();
    // Values are read by position below, so the count is asserted first; a column inserted in the
    // middle shifts these indexes.
    ASSERT_EQ(values.size(), size_t(FunEntity::columns().size()));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(values[4])); // fun_sign
    EXPECT_TRUE(std::holds_alternative<std::monostate>(values[6])); // mess
    EXPECT_EQ(std::get<std::int64_t>(values[7]), 1);

    const PrinterEntity printer = PrinterEntity::fromJson(Json::parse(kPrinter));
    const auto printerValues = printer.values();
    ASSERT_EQ(printerValues.size(), size_t(PrinterEntity::columns().size()));
    // A missing remark becomes empty text, unlike fun_sign, which becomes NULL. std::get throws if
    // the variant holds another kind, so this line also proves that it is text.
    EXPECT_EQ(std::get<QString>(printerValues[14]), QString()); // remark
    EXPECT_EQ(std::get<std::int64_t>(printerValues[13]), 9100); // port
}

} // namespace
} // namespace molv
