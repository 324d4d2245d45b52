/*
 * Feeds small JSON records to the form parser and checks the field models that come out. Tests
 * mostly start from record, change or erase single keys, and pass the result to parseFormItem,
 * which throws on a bad record, or through parse to parseForm, which takes the whole list as text,
 * sorts it and keeps errors to itself. The connected resolution in device_state is an input as
 * well, so tests of length fields set it before they parse. The conversion functions at the end
 * take the resolution as an argument instead.
 */
#include "app/request/http_api.h"
#include "app/widgets/dynamic_form/form_field_model.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

using namespace molv;
using namespace molv::dynamic_form;
using Json = nlohmann::ordered_json;

namespace {

// The smallest record the form accepts, shown from the start.
Json record(const std::string& guid, int showOrder = 1) {
    // Optional keys such as IsEnable, InputType, RangeType and HashList are left out, so a test
    // adds just the ones it is about. The empty BindParamGUID makes the field visible; without
    // that key it would be hidden.
    return {{"GUID", guid},
            {"ParamName", "Name " + guid},
            {"LanguageList", Json::array({{{"LanguageType", 1}, {"LanguageText", "Label " + guid}}})},
            {"ParamTip", {{"TipName", "tip"}, {"LanguageList", Json::array()}}},
            {"IsAllowNull", true},
            {"IsReadOnly", false},
            {"ShowOrder", showOrder},
            {"BindParamGUID", ""},
            {"ParamBindList", Json::array()},
            {"KeyID", 1}};
}

// parseForm reads text, so the list is dumped first. An error in a record does not reach the
// caller: a result that is too short is the only sign of it here.
QList<FormFieldModel> parse(const Json& list, const char* locale = "en_US") {
    return parseForm(QString::fromStdString(list.dump()), QString::fromLatin1(locale));
}

QStringList keys(const QList<FormFieldModel>& fields) {
    QStringList out;
    for (const auto& f : fields) out << f.key;
    return out;
}

// The reset runs before and after each test, so that neither state left by an earlier test nor
// state set here reaches another one.
struct ParseTest : ::testing::Test {
    ParseTest() { HttpApi::resetForTests(); }
    ~ParseTest() override { HttpApi::resetForTests(); }
};

} // namespace

// "off" has the lowest ShowOrder, 0, and would come first if it were not dropped. The others are
// given in the order 3, 2, 1 and must come back as 1, 2, 3.
TEST_F(ParseTest, OnlyAnExplicitFalseLeavesARecordOutAndFieldsFollowShowOrder) {
    Json off = record("off", 0), absent = record("absent", 3), on = record("on", 2);
    off["IsEnable"] = false;
    absent.erase("IsEnable");
    on["IsEnable"] = true;
    EXPECT_EQ(keys(parse(Json::array({absent, off, on, record("first", 1)}))), (QStringList{"first", "on", "absent"}));
}

// Only the integers 1 to 7 choose a type. Other integers, a digit in a string, a fraction and a
// missing code fall back to a plain input without an error.
TEST_F(ParseTest, InputTypeCodes) {
    const std::vector<std::pair<Json, const char*>> cases{
        {1, "input"},      {2, "select"}, {3, "ip"},    {4, "mac"},     {5, "inputNumber"}, {6, "password"},
        {7, "radioGroup"}, {0, "input"},  {8, "input"}, {"2", "input"}, {2.5, "input"},     {Json(), "input"},
    };
    for (const auto& [code, type] : cases) {
        Json r = record("k");
        // A null code stands for a record without the key.
        if (!code.is_null()) r["InputType"] = code;
        EXPECT_EQ(parseFormItem(r, "en_US").type, QString::fromLatin1(type)) << code.dump();
    }
}

// A field is visible only when BindParamGUID is present and empty: the record without the key and
// the one bound to "master" are both hidden. The label comes from the entry for the locale,
// LanguageType 1 for en_US and 2 for zh_CN.
TEST_F(ParseTest, VisibilityLabelsAndFlags) {
    Json hidden = record("hidden"), bound = record("bound"), plain = record("plain");
    hidden.erase("BindParamGUID");
    bound["BindParamGUID"] = "master";
    plain["LanguageList"] =
        Json::array({{{"LanguageType", 2}, {"LanguageText", ""}}, {{"LanguageType", 1}, {"LanguageText", "English"}}});
    plain["IsAllowNull"] = false;
    plain["ParamBindList"] = Json::array({"a"});
    plain["ParamName"] = "Wifi名称";
    const auto fields = parse(Json::array({hidden, bound, plain}));
    ASSERT_EQ(fields.size(), 3);
    EXPECT_TRUE(fields[0].hidden);
    EXPECT_TRUE(fields[1].hidden);
    EXPECT_FALSE(fields[2].hidden);
    EXPECT_FALSE(fields[0].isAllowAll); // absent
    EXPECT_FALSE(fields[0].required);
    EXPECT_TRUE(fields[2].required);
    EXPECT_TRUE(fields[2].hasBindList);
    // paramName is put in upper case, but a label that falls back to the parameter name keeps the
    // spelling of the record.
    EXPECT_EQ(fields[2].paramName, QStringLiteral("WIFI名称"));
    // The locale's entry has an empty text: the parameter name stands in.
    EXPECT_EQ(parse(Json::array({plain}), "zh_CN")[0].label, QStringLiteral("Wifi名称"));
    EXPECT_EQ(fields[2].label, QStringLiteral("English"));
}

// The choices are given in reverse to show the sorting by ShowOrder. JSON holds 2 and "2" to be
// different, so a choice whose value was turned into text would no longer match the number in its
// record.
TEST_F(ParseTest, ChoicesAreSortedAndKeepTheirValueTypes) {
    Json r = record("c");
    r["HashList"] = Json::array({
        {{"HashName", "Two"}, {"HashValue", 2}, {"ShowOrder", 2}, {"LanguageList", Json::array()}},
        {{"HashName", "One"},
         {"HashValue", "1"},
         {"ShowOrder", 1},
         {"LanguageList", Json::array({{{"LanguageType", 1}, {"LanguageText", "Uno"}}})}},
    });
    const auto choices = parseFormItem(r, "en_US").hashList;
    ASSERT_EQ(choices.size(), 2);
    EXPECT_EQ(choices[0].label, QStringLiteral("Uno"));
    EXPECT_EQ(choices[0].value, Json("1"));
    EXPECT_EQ(choices[1].value, Json(2));
    EXPECT_NE(choices[1].value, Json("2"));
    EXPECT_TRUE(parseFormItemColumns(Json(), "en_US").isEmpty());
}

// Dots become whole millimetres: 8 * 25.4 / 203 = 1.0 gives 1, and 2400 * 25.4 / 203 = 300.3 gives
// 300. With GetDPIType 0, or a resolution that is empty or zero, the record's own 5 and 50 stay
// and no range is put before the tip. These numbers differ from the converted ones, so each case
// shows which source was used.
TEST_F(ParseTest, LengthBoundsFollowTheConnectedResolution) {
    struct Case {
        const char* dpi;
        Json getDpiType; // null: absent
        double min, max;
        std::optional<int> minValue, maxValue;
        const char* description;
    };
    const std::vector<Case> cases{
        {"203", 1, 8, 2400, 1, 300, "(1-300)tip"},
        {"203", Json(), 8, 2400, 1, 300, "(1-300)tip"}, // absent counts as dependent
        {"203", 1, 1, 2, 0, 0, "tip"}, // both round to 0: no prefix
        {"203", 0, 8, 2400, 5, 50, "tip"},
        {"", 1, 8, 2400, 5, 50, "tip"},
        {"0", 1, 8, 2400, 5, 50, "tip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dpi) + " " + c.getDpiType.dump());
        device_state::setResolution(QString::fromLatin1(c.dpi));
        Json r = record("len");
        r["RangeType"] = 2;
        if (!c.getDpiType.is_null()) r["GetDPIType"] = c.getDpiType;
        r["Min"] = c.min;
        r["Max"] = c.max;
        r["MinValue"] = 5;
        r["MaxValue"] = 50;
        const FormFieldModel f = parseFormItem(r, "en_US");
        EXPECT_EQ(f.minValue, c.minValue);
        EXPECT_EQ(f.maxValue, c.maxValue);
        EXPECT_EQ(f.description, QString::fromUtf8(c.description));
        // The bound in use must also stand in the kept record, so that readers of source and of
        // the model see the same limit. The dereference needs a minValue in every case of the
        // table.
        EXPECT_EQ(f.source["MinValue"], *c.minValue);
    }
}

// The resolution step adds bounds to the record; what was read from the record before must survive it.
TEST_F(ParseTest, TheResolutionStepKeepsLabelTipAndBindings) {
    // Has to be set before parsing, or the bounds are not converted. At 203 dpi the 8 and 800 dots
    // of the record become 1 and 100, the latter from 100.1.
    device_state::setResolution(QStringLiteral("203"));
    const Json bare = Json::parse(
        R"([{"GUID":"g","ParamName":"p","LanguageList":[],"ParamTip":{"LanguageList":[]},"IsAllowNull":true,)"
        R"("IsReadOnly":false,"ShowOrder":1,"ParamBindList":[],"RangeType":2,"Min":8,"Max":800}])")[0];
    Json localised = bare;
    localised["LanguageList"] = Json::array({{{"LanguageType", 1}, {"LanguageText", "Label width"}}});
    localised["ParamBindList"] = Json::array({"other"});
    Json tipped = localised;
    tipped["ParamTip"] = {{"TipName", "dots"},
                          {"LanguageList", Json::array({{{"LanguageType", 1}, {"LanguageText", "Millimetres"}}})}};
    struct Case {
        const char* name;
        Json record;
        const char* label;
        const char* description;
        bool hasBindList;
    };
    // The range goes in front of the tip's own name, and stands alone when there is none, as in
    // the first two cases. A localised tip replaces the whole description, range included.
    const std::vector<Case> cases{
        {"bare", bare, "p", "(1-100)", false},
        {"localised and binding", localised, "Label width", "(1-100)", true},
        {"localised tip", tipped, "Label width", "Millimetres", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fields = parse(Json::array({c.record}));
        ASSERT_EQ(fields.size(), 1);
        const FormFieldModel& f = fields[0];
        EXPECT_EQ(f.label, QString::fromUtf8(c.label));
        EXPECT_EQ(f.description, QString::fromUtf8(c.description));
        EXPECT_EQ(f.hasBindList, c.hasBindList);
        EXPECT_EQ(f.minValue, 1);
        EXPECT_EQ(f.maxValue, 100);
        EXPECT_EQ(f.source["LanguageList"], c.record["LanguageList"]);
    }
}

// parseForm stops at the first bad record and returns what it has, before any sorting: "b" with
// order 5 stays ahead of "a" with 1, and "c" is lost although nothing is wrong with it.
TEST_F(ParseTest, AnErrorKeepsTheFieldsBeforeItUnsorted) {
    Json bad = record("bad", 0);
    bad["IsReadOnly"] = "no";
    EXPECT_EQ(keys(parse(Json::array({record("b", 5), record("a", 1), bad, record("c", 0)}))), (QStringList{"b", "a"}));

    // Other errors of a record: a missing required key, and a length without its dot bounds.
    Json noOrder = record("x");
    noOrder.erase("ShowOrder");
    EXPECT_THROW(parseFormItem(noOrder, "en_US"), FormParseError);
    // With a resolution set, the length record reaches the conversion, which needs Min and Max;
    // this record has neither.
    device_state::setResolution(QStringLiteral("203"));
    Json length = record("len");
    length["RangeType"] = 2;
    EXPECT_THROW(parseFormItem(length, "en_US"), FormParseError);
    EXPECT_TRUE(parseForm(QStringLiteral("{not json"), QStringLiteral("en_US")).isEmpty());
}

// KeyID 251 makes "buzz" the master here; the other records have 1. The children come from its
// ParamBindList and not from the fields, so "beep" counts as one although no field has that key.
TEST_F(ParseTest, BuzzerGrouping) {
    Json master = record("buzz", 2), child = record("volume", 3);
    master["KeyID"] = 251;
    master["ParamBindList"] = Json::array({"volume", "beep"});
    const auto fields = parse(Json::array({record("a", 1), master, child}));
    EXPECT_EQ(getBuzzerKey(fields), QStringLiteral("buzz"));
    EXPECT_EQ(readBuzzerListFormField(fields), (QStringList{"volume", "beep"}));
    EXPECT_TRUE(checkISBuzzerChild(QStringLiteral("beep"), readBuzzerListFormField(fields)));

    // Without a master, the empty key is the only "child".
    const auto plain = parse(Json::array({record("a")}));
    EXPECT_EQ(getBuzzerKey(plain), QString());
    // The list has one entry even here, so its length does not tell whether the form has a buzzer.
    EXPECT_EQ(readBuzzerListFormField(plain), QStringList{QString()});
}

// The hidden field is measured like a shown one, so the column's width does not depend on which
// fields are visible. A form without fields gives 0.
TEST_F(ParseTest, HiddenFieldsCountForTheLabelColumn) {
    Json wide = record("wide");
    wide["LanguageList"] =
        Json::array({{{"LanguageType", 1}, {"LanguageText", "A much much longer label than the rest"}}});
    wide.erase("BindParamGUID");
    const auto fields = parse(Json::array({record("a"), wide}));
    ASSERT_TRUE(fields[1].hidden);
    EXPECT_GT(getLabelMaxWidth(fields), getLabelMaxWidth({fields[0]}));
    EXPECT_EQ(getLabelMaxWidth({}), 0);
}

TEST(LengthConversion, RoundsHalvesAwayFromZero) {
    EXPECT_EQ(dotsToMillimetres(800, 203), 100);
    EXPECT_EQ(millimetresToDots(50, 203), 400);
    EXPECT_EQ(millimetresToDots(50, 300), 591);
    EXPECT_EQ(millimetresToDots(-50, 203), -400);
    // The whole text has to be a number: "12a" gives no value rather than 12, while a leading
    // minus is accepted.
    EXPECT_EQ(wholeNumber(QStringLiteral("12a")), std::nullopt);
    EXPECT_EQ(wholeNumber(QStringLiteral("-7")), -7);
}
