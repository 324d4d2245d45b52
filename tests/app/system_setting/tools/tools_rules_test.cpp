// The tools page's pure rules: listings, receipt image keys and commands, download methods, hex input.
#include "app/system_setting/tools/tools_rules.h"

#include "app/tool/codec/hex_transfer.h"

#include <gtest/gtest.h>

namespace molv::tools_rules {
namespace {

// Gives a listing as the parser expects it: the hex of the text and a closing 00 byte, which must
// not end up in the last name.
QString hexOf(const QString& text) {
    return hex_transfer::strToHexString(text) + QStringLiteral(" 00");
}

// Only the bitmaps list is filtered. The extension counts in either case and also inside a name,
// so x.JPG.bak stays while c.txt goes. Names are not trimmed: "t1, t2" keeps the blank before t2,
// yet a listing of one blank holds no names.
TEST(StoredList, KeepsPictureNamesAndReadsBlanksAsTheyStand) {
    struct Case {
        const char* list;
        QString data;
        QStringList names;
    };
    const Case cases[] = {
        {"bitmaps",
         hexOf(QStringLiteral("a.bmp,B.PNG,c.txt,图.jpg,x.JPG.bak")),
         {QStringLiteral("a.bmp"), QStringLiteral("B.PNG"), QStringLiteral("x.JPG.bak")}},
        {"labels", hexOf(QStringLiteral(" ")), {}},
        {"labels", hexOf(QStringLiteral("t1, t2")), {QStringLiteral("t1"), QStringLiteral(" t2")}},
        {"fonts", QStringLiteral("00"), {}},
        {"autoform", QString(), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseStoredList(QLatin1String(c.list), c.data), c.names) << c.data.toStdString();
}

// An empty list and no value differ: the first is a valid answer without keys, the second an
// answer that cannot be used. In the first case 37 72 40 is the head, 30 31 and 30 32 are the
// digits of "01" and "02", and 00 ends the list.
TEST(ImageKeys, ReadsThePairsOfTheKeyListAndRefusesOtherAnswers) {
    struct Case {
        const char* data;
        std::optional<QStringList> keys;
    };
    const Case cases[] = {
        {"37 72 40 30 31 30 32 00", QStringList{QStringLiteral("01"), QStringLiteral("02")}},
        {"37 72 40 30 31 30 32 00 ", QStringList{QStringLiteral("01"), QStringLiteral("02")}},
        {"37 72 40 00", QStringList{}},
        {"37 72 40 00 ", QStringList{}},
        {"37 72 41 30 31 00", std::nullopt}, // more data follows
        {"37 72 40 30 zz 30 32 00", std::nullopt}, // a key byte that is not hex
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseImageKeys(QLatin1String(c.data)), c.keys) << c.data;
}

// Keys are always written as two digits, 7 as "07", that is 30 37. The length bytes rely on this:
// 06 00 counts 30 45 30 35 01 01 in the print command, and 04 00 counts 30 42 31 32 in the delete
// command.
TEST(ImageCommands, AddressTheKeyByItsTwoDigitsAndAlign) {
    EXPECT_EQ(coverImgID(7), QStringLiteral("30 37"));
    EXPECT_EQ(coverImgID(12), QStringLiteral("31 32"));
    EXPECT_EQ(printImageCommand(5, ImagePosition::centre),
              QStringLiteral("1b 61 31 1d 28 4c 06 00 30 45 30 35 01 01 0d 0a 1d 56 42 00"));
    EXPECT_TRUE(printImageCommand(5, ImagePosition::right).startsWith(QStringLiteral("1b 61 32 ")));
    EXPECT_EQ(deleteImageCommand(12), QStringLiteral("1d 28 4c 04 00 30 42 31 32"));
    // The way back from text to number takes exactly two digits. "-1" and "1 " have the right
    // length but are refused for the character that is not a digit.
    EXPECT_EQ(imageKeyNumber(QStringLiteral("05")), 5);
    EXPECT_EQ(imageKeyNumber(QStringLiteral("99")), 99);
    for (const char* bad : {"123", "ab", "", "-1", "1 "})
        EXPECT_EQ(imageKeyNumber(QLatin1String(bad)), std::nullopt) << bad;
}

// The allowed FunctionType values depend on the kind: fonts take 7, while labels refuse 6 and
// autoform refuses 4. A missing FunctionType gives bitmaps the zpl method, and a missing
// PackageLength gives 0.
TEST(DownloadPlan, FollowsTheKindsMethodTable) {
    using J = nlohmann::ordered_json;
    struct Case {
        const char* list;
        J section;
        std::optional<std::tuple<const char*, int, int, int, int>> plan; // method, prefix, package, pre, download
    };
    // The plan's download number is one above download_method, so 3 becomes 4 in the diy case. The
    // file case for labels also sets pre_method to 2, but its plan keeps 0.
    const Case cases[] = {
        {"bitmaps", J::object(), std::tuple{"zpl", 0, 0, 0, 1}},
        {"bitmaps", {{"FunctionType", 3}, {"PackageLength", 1024}}, std::tuple{"bin", 1, 1024, 0, 1}},
        {"labels",
         {{"FunctionType", 5}, {"PackageLength", 512}, {"pre_method", 2}, {"download_method", 3}},
         std::tuple{"diy", 0, 512, 2, 4}},
        {"labels", {{"FunctionType", 1}, {"pre_method", 2}}, std::tuple{"file", 1, 0, 0, 1}},
        {"autoform", {{"FunctionType", 0}}, std::tuple{"file", 0, 0, 0, 1}},
        {"fonts", {{"FunctionType", 7}, {"PackageLength", 64}}, std::tuple{"file", 0, 64, 0, 1}},
        {"bitmaps", {{"FunctionType", 10}}, std::nullopt},
        {"labels", {{"FunctionType", 6}}, std::nullopt},
        {"autoform", {{"FunctionType", 4}}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto plan = downloadPlan(*kindByList(QLatin1String(c.list)), c.section);
        // Once both sides are known to agree, an empty plan means that none was expected, and the
        // rest of the loop may read both values.
        ASSERT_EQ(plan.has_value(), c.plan.has_value()) << c.list << c.section.dump();
        if (!plan) continue;
        const auto [method, prefix, package, pre, download] = *c.plan;
        EXPECT_EQ(plan->method, QLatin1String(method)) << c.section.dump();
        EXPECT_EQ(plan->prefixEnable, prefix) << c.section.dump();
        EXPECT_EQ(plan->packageSize, package) << c.section.dump();
        EXPECT_EQ(plan->preMethod, pre) << c.section.dump();
        EXPECT_EQ(plan->downloadMethod, download) << c.section.dump();
    }
    // The texts of a diy section are checked apart from the table, whose tuples hold only the
    // method and the numbers.
    const auto diy = downloadPlan(*kindByList(QStringLiteral("labels")),
                                  {{"FunctionType", 5}, {"bin_param", "template"}, {"after_cmd", "x"}});
    EXPECT_EQ(diy->binParam, QStringLiteral("template"));
    EXPECT_EQ(diy->afterCmd, QStringLiteral("x"));
    EXPECT_EQ(diy->type, QStringLiteral("template"));
}

// Blanks, tabs and line feeds all separate bytes; the result is lower case with single blanks.
// Each byte needs exactly two hex digits, so "1b40" is refused. Empty input is valid and gives an
// empty text, not a missing value.
TEST(HexInput, TakesBlankSeparatedBytesOnly) {
    struct Case {
        const char* text;
        std::optional<QString> hex;
    };
    const Case cases[] = {
        {"1b 40", QStringLiteral("1b 40")},
        {" 1B\t40\n0A  ", QStringLiteral("1b 40 0a")},
        {"", QString()},
        {"1b40", std::nullopt},
        {"1b 4", std::nullopt},
        {"1b 4g", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(normaliseHexInput(QLatin1String(c.text)), c.hex) << c.text;
}

TEST(ImportedText, GivesTheBytesAsHexSixteenToALine) {
    struct Case {
        QByteArray bytes;
        const char* text;
    };
    // 33 bytes are two full lines of sixteen and one byte more. Cutting the array at 16 and 17
    // tests both sides of the break: no line feed after a full last line, and a second line "10"
    // from the seventeenth byte.
    QByteArray counting;
    for (int b = 0; b < 33; ++b) counting.append(char(b));
    const Case cases[] = {
        {QByteArray(), ""},
        {QByteArray("\x1b\x40"), "1b 40"},
        {counting.left(16), "00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f"},
        {counting.left(17), "00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f\n10"},
        {counting, "00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f\n"
                   "10 11 12 13 14 15 16 17 18 19 1a 1b 1c 1d 1e 1f\n20"},
        // A file's line ends are bytes like any other.
        {QByteArray("\r\n"), "0d 0a"},
    };
    for (const Case& c : cases) {
        const std::optional<QString> text = importedText(c.bytes, 2, QStringLiteral("uft-8"));
        ASSERT_TRUE(text) << c.text;
        EXPECT_EQ(*text, QLatin1String(c.text));
        // The line breaks put in for display must be separators that normaliseHexInput accepts.
        // Otherwise an imported file could not be sent from the text it was turned into.
        EXPECT_EQ(normaliseHexInput(*text), QString::fromLatin1(c.bytes.toHex(' '))) << "sent as the bytes it shows";
    }
}

} // namespace
} // namespace molv::tools_rules
