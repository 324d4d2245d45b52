#include "app/widgets/dynamic_form/buzzer_value.h"

#include <gtest/gtest.h>

using namespace molv::dynamic_form;
using Json = nlohmann::ordered_json;

TEST(BuzzerValue, EveryByteOfTheAnswerIsHexadecimal) {
    const QString answer = QStringLiteral("01 02 0a 04 ff");
    const std::vector<std::pair<int, const char*>> cases{{0, "1"}, {1, "2"}, {2, "10"}, {3, "4"}, {4, "255"}};
    for (const auto& [index, expected] : cases) EXPECT_EQ(getBuzzerData(answer, index), QString::fromLatin1(expected)) << index;
    EXPECT_THROW(getBuzzerData(QStringLiteral("01 02"), 2), BuzzerValueError);
    EXPECT_THROW(getBuzzerData(QStringLiteral("01 zz"), 1), BuzzerValueError);
    EXPECT_THROW(getBuzzerData(QString(), 0), BuzzerValueError);
}

TEST(BuzzerValue, DecimalToHex) {
    const std::vector<std::pair<const char*, const char*>> cases{
        {"", "00"}, {"0", "00"}, {"10", "0a"}, {"255", "ff"}, {"256", "100"}};
    for (const auto& [in, out] : cases) EXPECT_EQ(decimalToHex(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
    for (const char* bad : {"x", "1.5", "-1"}) EXPECT_THROW(decimalToHex(QString::fromLatin1(bad)), BuzzerValueError) << bad;
}

TEST(BuzzerValue, PacksTheMasterLowestAndRefusesWideParts) {
    const Json masterSource = {{"KeyID", 219}};
    const QList<Json> items{{{"key", "other"}, {"value", "9"}, {"source", {{"KeyID", 100}}}},
                            {{"key", "buzz"}, {"value", "1"}, {"source", masterSource}}};
    QMap<QString, Json> form{{"a", "2"}, {"b", "3"}, {"c", "4"}};
    EXPECT_EQ(saveBuzzer({"a", "b", "c"}, items, form), QStringLiteral("67305985"));
    form = {{"a", "0"}, {"b", "255"}, {"c", Json()}};
    EXPECT_EQ(saveBuzzer({"a", "b", "c"}, items, form), QStringLiteral("16711681"));
    // A child beyond one byte would shift the bytes after it; an empty master counts as 0.
    form = {{"a", "256"}};
    EXPECT_THROW(saveBuzzer({"a"}, items, form), BuzzerValueError);
    const QList<Json> emptyMaster{{{"key", "buzz"}, {"value", ""}, {"source", masterSource}}};
    EXPECT_EQ(saveBuzzer({"a"}, emptyMaster, {{"a", "1"}}), QStringLiteral("256"));
}
