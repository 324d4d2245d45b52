// The advanced page's pure rules and its typed UpdateParam: method tables, action buttons and what a
// printer's download carries.
#include "app/system_setting/advanced_set/advanced_set_rules.h"
#include "app/system_setting/advanced_set/update_param.h"

#include <gtest/gtest.h>

namespace molv::advanced_set_rules {
namespace {

using Json = nlohmann::ordered_json;

// An enabled section in which FunctionType alone varies. Taking Json instead of int lets the table
// below also pass null and a string.
Json withType(Json functionType) {
    return Json{{"IsEnable", true}, {"FunctionType", std::move(functionType)}};
}

TEST(UpdateParamJson, ReadsTheFourKeysAndWritesThemBackInOrder) {
    // The keys come shuffled and with an unknown one among them. The dump further down therefore
    // shows two things at once: Extra is dropped, and the output has its own fixed order instead
    // of the input's.
    const Json section = Json::parse(R"({"WiFiUpdateParam": {"IsEnable": true, "FunctionType": 2},
        "FunctionType": 1, "Extra": 3, "IsEnable": true, "PrinterUpdateParam": {"FunctionType": 8}})");
    const UpdateParam param = UpdateParam::fromJson(section);
    EXPECT_TRUE(param.isEnable);
    EXPECT_EQ(param.functionType, 1);
    EXPECT_EQ(param.printerUpdateParam, Json::parse(R"({"FunctionType": 8})"));
    EXPECT_EQ(param.toJson().dump(), R"({"IsEnable":true,"FunctionType":1,"PrinterUpdateParam":{"FunctionType":8},)"
                                     R"("WiFiUpdateParam":{"IsEnable":true,"FunctionType":2}})");

    // Absent or mistyped members keep their defaults: nothing is offered.
    for (const char* text : {"null", "[]", R"({"IsEnable": "true", "FunctionType": 1.5, "PrinterUpdateParam": []})",
                             R"({"FunctionType": 99999999999})"}) {
        // A string is not taken for a bool, nor a fraction for an int, and 99999999999 does not
        // fit a 32-bit int, so it ends as 0 instead of a truncated number.
        const UpdateParam empty = UpdateParam::fromJson(Json::parse(text));
        EXPECT_FALSE(empty.isEnable) << text;
        EXPECT_EQ(empty.toJson().dump(),
                  R"({"IsEnable":false,"FunctionType":0,"PrinterUpdateParam":{},"WiFiUpdateParam":{}})")
            << text;
    }
}

TEST(AdvancedMethods, EachKindHasItsTableAndItsButtonRule) {
    struct Case {
        Kind kind;
        Json functionType;
        const char* method;
        bool button;
    };
    // Method and button are separate answers. Font type 6 has a button but an empty method, so a
    // press on it finds nothing to send; firmware type 10 has neither. For web files the button
    // stays even when the type is the string "1", which matches no method.
    const Case cases[] = {
        {Kind::printerFirmware, 1, "bin", true},
        {Kind::printerFirmware, 8, "diy", true},
        {Kind::printerFirmware, 9, "posPrinter", true},
        {Kind::printerFirmware, 10, "", false},
        {Kind::printerFirmware, nullptr, "", false},
        {Kind::wifiFirmware, 2, "diy", true},
        // The Wi-Fi button follows the printer firmware table, the method its own.
        {Kind::wifiFirmware, 3, "", true},
        {Kind::wifiFirmware, 10, "", false},
        {Kind::font, 0, "", false},
        {Kind::font, 3, "bin", true},
        {Kind::font, 5, "diy", true},
        {Kind::font, 6, "", true},
        {Kind::webFile, 1, "diy", true},
        {Kind::webFile, 2, "", true},
        {Kind::webFile, "1", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(info(c.kind).type.toStdString() + " " + c.functionType.dump());
        EXPECT_EQ(methodFor(c.kind, withType(c.functionType)), QLatin1String(c.method));
        EXPECT_EQ(actionShown(c.kind, withType(c.functionType)), c.button);
    }
    // 0 and 5 lie just outside the numbers of the four kinds and give an empty optional.
    EXPECT_FALSE(kindOf(0));
    EXPECT_FALSE(kindOf(5));
    EXPECT_EQ(kindOf(4), Kind::webFile);
    // IsEnable has to be the boolean true: the number 1 does not count, and a null section reads
    // as disabled instead of throwing.
    EXPECT_FALSE(isEnabled(Json::parse(R"({"IsEnable": 1})")));
    EXPECT_FALSE(isEnabled(nullptr));
}

TEST(AdvancedDownloadPlan, DiyTakesTheSectionsFiveValuesAndAnyOtherMethodTheFixedOnes) {
    const Json diy = Json::parse(
        R"({"PackageLength": 4096, "pre_method": 1, "download_method": 2, "bin_param": "fw", "after_cmd": "reset_printer"})");
    // Type and method are compared without regard to case, yet the plan keeps them as they were
    // written.
    std::optional<tools_rules::DownloadPlan> plan =
        downloadPlan(QStringLiteral("Firmware"), QStringLiteral("DIY"), diy);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->type, QStringLiteral("Firmware"));
    EXPECT_EQ(plan->method, QStringLiteral("DIY"));
    EXPECT_EQ(plan->packageSize, 4096);
    EXPECT_EQ(plan->preMethod, 1);
    // The plan holds the section's download_method plus one, so 2 becomes 3.
    EXPECT_EQ(plan->downloadMethod, 3);
    EXPECT_EQ(plan->binParam, QStringLiteral("fw"));
    EXPECT_EQ(plan->afterCmd, QStringLiteral("reset_printer"));
    EXPECT_EQ(plan->prefixEnable, 0);

    // Two ways to the fixed values: a known type with a method other than diy, and diy with a type
    // that is not known. Both get the full diy section, so the zeros show that its values were
    // ignored.
    for (const auto& [type, method] : {std::pair{"firmware", "bin"}, std::pair{"other", "diy"}}) {
        plan = downloadPlan(QLatin1String(type), QLatin1String(method), diy);
        ASSERT_TRUE(plan) << type;
        EXPECT_EQ(plan->packageSize, 0);
        EXPECT_EQ(plan->preMethod, 0);
        EXPECT_EQ(plan->downloadMethod, 1);
        EXPECT_TRUE(plan->binParam.isEmpty());
        EXPECT_TRUE(plan->afterCmd.isEmpty());
    }

    // A value missing or of another type: no plan (the printer's task then fails), never a throw.
    for (const char* key : {"PackageLength", "pre_method", "download_method", "bin_param", "after_cmd"}) {
        Json lacking = diy;
        lacking.erase(key);
        EXPECT_FALSE(downloadPlan(QStringLiteral("webfile"), QStringLiteral("diy"), lacking)) << key;
        Json mistyped = diy;
        // Swaps the type of the value: the string members become a number and the numeric ones a
        // string.
        mistyped[key] = diy[key].is_string() ? Json(1) : Json("1");
        EXPECT_FALSE(downloadPlan(QStringLiteral("webfile"), QStringLiteral("diy"), mistyped)) << key;
    }
    Json fraction = diy;
    // A fraction is refused, not rounded to 2 or 3.
    fraction["download_method"] = 2.5;
    EXPECT_FALSE(downloadPlan(QStringLiteral("font"), QStringLiteral("diy"), fraction));
    Json largest = diy;
    largest["download_method"] = std::numeric_limits<int>::max();
    EXPECT_FALSE(downloadPlan(QStringLiteral("font"), QStringLiteral("diy"), largest)) << "plus one would overflow";
    EXPECT_FALSE(downloadPlan(QStringLiteral("font"), QStringLiteral("diy"), nullptr));
}

} // namespace
} // namespace molv::advanced_set_rules
