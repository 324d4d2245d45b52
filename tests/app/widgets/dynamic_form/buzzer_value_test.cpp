/*
 * Checks both directions of the buzzer value. getBuzzerData takes one byte, as decimal text, out
 * of an answer of hexadecimal pairs; saveBuzzer packs the master and its children into one decimal
 * number; decimalToHex turns decimal text into hexadecimal. Input they cannot use ends in
 * BuzzerValueError.
 */
#include "app/widgets/dynamic_form/buzzer_value.h"

#include <gtest/gtest.h>

using namespace molv::dynamic_form;
using Json = nlohmann::ordered_json;

TEST(BuzzerValue, FourBytesAreHexadecimalLaterChildrenReadByteZeroAsDecimal) {
    struct Case {
        const char* answer;
        int index;
        const char* expected; // nullptr: an error
    };
    const std::vector<Case> cases{
        {"01 02 0a 04", 0, "1"},     {"01 02 0a 04", 1, "2"}, {"01 02 0a 04", 2, "10"}, {"01 02 0a 04", 3, "4"},
        {"01 02 0a 04", 4, "1"}, // no byte of its own: byte 0 as decimal
        {"01 02 0a 04 ff", 4, "1"}, // a fifth byte does not change that
        {"12 02 0a 04", 5, "12"}, // decimal, not hexadecimal 18
        {"0a 02 0a 04", 4, nullptr}, // byte 0 is no decimal number
        {"01 02", 2, nullptr},       {"01 zz", 1, nullptr},   {"", 0, nullptr},         {"", 4, nullptr},
    };
    for (const Case& c : cases) {
        const QString answer = QString::fromLatin1(c.answer);
        if (c.expected) {
            EXPECT_EQ(getBuzzerData(answer, c.index), QString::fromLatin1(c.expected)) << c.answer << " " << c.index;
        } else {
            EXPECT_THROW(getBuzzerData(answer, c.index), BuzzerValueError) << c.answer << " " << c.index;
        }
    }
}

TEST(BuzzerValue, DecimalToHex) {
    // Two digits are the least, not a fixed width: 10 is padded to "0a", while 256 keeps all three
    // digits of "100".
    const std::vector<std::pair<const char*, const char*>> cases{
        {"", "00"}, {"0", "00"}, {"10", "0a"}, {"255", "ff"}, {"256", "100"}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(decimalToHex(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
    for (const char* bad : {"x", "1.5", "-1"})
        EXPECT_THROW(decimalToHex(QString::fromLatin1(bad)), BuzzerValueError) << bad;
}

TEST(BuzzerValue, PacksTheMasterLowestAndRefusesWideParts) {
    const Json masterSource = {{"KeyID", 219}};
    const QList<Json> items{{{"key", "other"}, {"value", "9"}, {"source", {{"KeyID", 100}}}},
                            {{"key", "buzz"}, {"value", "1"}, {"source", masterSource}}};
    QMap<QString, Json> form{{"a", "2"}, {"b", "3"}, {"c", "4"}};
    // 1 + 2 * 256 + 3 * 65536 + 4 * 16777216 = 67305985. The 1 comes from the item with KeyID 219,
    // not the 9 of the item before it.
    EXPECT_EQ(saveBuzzer({"a", "b", "c"}, items, form), QStringLiteral("67305985"));
    form = {{"a", "0"}, {"b", "255"}, {"c", Json()}};
    // A null child counts as 0 and keeps its place: 1 + 0 * 256 + 255 * 65536 + 0 = 16711681.
    EXPECT_EQ(saveBuzzer({"a", "b", "c"}, items, form), QStringLiteral("16711681"));
    // A child beyond one byte would shift the bytes after it; an empty master counts as 0.
    form = {{"a", "256"}};
    EXPECT_THROW(saveBuzzer({"a"}, items, form), BuzzerValueError);
    const QList<Json> emptyMaster{{{"key", "buzz"}, {"value", ""}, {"source", masterSource}}};
    // The empty master still takes the lowest byte: 0 + 1 * 256.
    EXPECT_EQ(saveBuzzer({"a"}, emptyMaster, {{"a", "1"}}), QStringLiteral("256"));
}
