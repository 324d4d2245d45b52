// Decoding of the data a simulated printer receives: hex tokens, "& V1" commands and their tails.
#include "platform/device_service/hex_text.h"
#include "platform/device_service/v1_command.h"
#include "tests/platform/device_service/sim_client.h"

#include <gtest/gtest.h>

using namespace molv::sim;
using molv::sim::test::keyTail;
using molv::sim::test::v1;

namespace {
// EXPECT_TRUE records a failure but lets the test go on, so the optional is tested again before it
// is read. A text that is refused gives an empty list.
std::vector<V1Command> parse(const std::string& hex) {
    const auto units = parseHexUnits(hex);
    EXPECT_TRUE(units.has_value()) << hex;
    return units ? parseV1Commands(*units) : std::vector<V1Command>{};
}
} // namespace

TEST(HexText, TokensOfEitherCaseAndWidthsUpToFourDigits) {
    EXPECT_EQ(parseHexUnits("1B 1c  0d\n0A "), (Units{0x1B, 0x1C, 0x0D, 0x0A}));
    // A token is one 16-bit unit however many digits it has: "4e2d" stays 0x4E2D and is not split
    // into the bytes 4E and 2D.
    EXPECT_EQ(parseHexUnits("4e2d 6587 ff"), (Units{0x4E2D, 0x6587, 0xFF}));
    // An empty text is a valid list of no units. It must differ from a refusal, which one wrong
    // digit or one token of five digits brings on the whole text.
    EXPECT_EQ(parseHexUnits(""), Units{});
    EXPECT_FALSE(parseHexUnits("1g").has_value());
    EXPECT_FALSE(parseHexUnits("12345").has_value());
    EXPECT_EQ(toHex({0x0A, 0xFF, 0x00}), "0a ff 00");
}

// The count looks at digits and not at tokens: "4e2d " is one unit to parseHexUnits but counts as
// 2 here. An odd digit is lost in the halving, so "123 " gives 3 / 2 = 1 and "1" gives 0.
TEST(HexText, ByteCountIsHexDigitsWithoutWhiteSpaceHalved) {
    struct Case {
        std::string hex;
        long long num;
    };
    for (const auto& c : std::vector<Case>{
             {"1b 1c 26 ", 3}, {"1b 1c", 2}, {"", 0}, {"1b\t1c\n26", 3}, {"4e2d ", 2}, {"123 ", 1}, {"1", 0}})
        EXPECT_EQ(hexByteCount(c.hex), c.num) << c.hex;
}

TEST(V1Command, VerbsArgumentsAndTails) {
    struct Case {
        std::string hex;
        std::string verb;
        std::vector<std::string> args;
    };
    // The verb decides how the quoted part is cut. A setval has a name and one value that runs to
    // the last quote, so "x" "y" after the name is the single value x" "y, while a do splits the
    // same pattern into separate arguments. A missing closing quote still yields the argument, and
    // the verb comes back in lower case.
    const std::vector<Case> cases = {
        {v1("getval \"printer_status\""), "getval", {"printer_status"}},
        {v1("setval \"name\" \"value\""), "setval", {"name", "value"}},
        {v1("do \"unlock_para\""), "do", {"unlock_para"}},
        {v1("do \"delete\" \"labels\" \"a b\""), "do", {"delete", "labels", "a b"}},
        // Quotes inside a value are not escaped, so nothing may assume they balance.
        {v1("setval \"name\" \"a\"b\""), "setval", {"name", "a\"b"}},
        {v1("setval \"name\" \"\"\""), "setval", {"name", "\""}},
        {v1("setval \"name\" \"\""), "setval", {"name", ""}},
        {v1("setval \"name\" \"x\" \"y\""), "setval", {"name", "x\" \"y"}},
        {v1("getval \"open"), "getval", {"open"}},
        {v1("getval \"a\"\"b\""), "getval", {"a\"\"b"}},
        {v1("setval \"name\" \"中文&\""), "setval", {"name", "中文&"}},
        {v1("setval \"name\" \"é\""), "setval", {"name", "é"}},
        {v1("SETVAL \"k\" \"v\""), "setval", {"k", "v"}},
    };
    for (const auto& c : cases) {
        const auto commands = parse(c.hex);
        ASSERT_EQ(commands.size(), 1u) << c.hex;
        EXPECT_EQ(commands[0].verb, c.verb) << c.hex;
        EXPECT_EQ(commands[0].args, c.args) << c.hex;
        EXPECT_FALSE(commands[0].hasTail);
    }
}

TEST(V1Command, KeyTailsCarryLevelLittleEndianIdLengthAndValue) {
    // keyTail() writes 312, which is 0x138, as the bytes 38 01 with the low one first, so the
    // parser must compute 0x38 + 0x01 * 256 = 56 + 256 = 312.
    const auto get = parse(v1("getkey") + keyTail(1, 312, 1));
    ASSERT_EQ(get.size(), 1u);
    EXPECT_TRUE(get[0].hasTail);
    EXPECT_EQ(get[0].level, 1);
    EXPECT_EQ(get[0].keyId, 312);
    EXPECT_EQ(get[0].length, 1);

    // The model query asks level 00, key 4, 32 bytes.
    const auto model = parse("1b 1c 26 20 56 31 20 67 65 74 6b 65 79 0d 0a 00 04 00 20");
    ASSERT_EQ(model.size(), 1u);
    EXPECT_EQ(model[0].level, 0);
    EXPECT_EQ(model[0].keyId, 4);
    EXPECT_EQ(model[0].length, 32);

    // A text longer than its length byte arrives whole; the tail ends where the next command starts.
    const auto set = parse(v1("setkey") + keyTail(1, 100, 2) + " 41 42 43 " + v1("do \"save_param_zone\""));
    ASSERT_EQ(set.size(), 2u);
    EXPECT_EQ(set[0].verb, "setkey");
    // The length stays as sent, 2, although three value bytes follow. Code that uses both must not
    // take one for the size of the other.
    EXPECT_EQ(set[0].length, 2);
    EXPECT_EQ(set[0].value, (Bytes{0x41, 0x42, 0x43}));
    EXPECT_EQ(set[1].args, std::vector<std::string>{"save_param_zone"});

    // A cut tail is no key command to act on.
    EXPECT_FALSE(parse(v1("getkey") + "01 9c")[0].hasTail);
}

TEST(V1Command, RawDataAroundCommandsIsSkipped) {
    // The leading bytes hold a 0d 0a of their own, which must not pass for the end of a command,
    // and the three bytes after the getval must add neither an argument nor a second command.
    const std::string hex = "5e 58 41 0d 0a " + v1("getval \"dpi\"") + "1d 56 00";
    const auto commands = parse(hex);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].args, std::vector<std::string>{"dpi"});
    EXPECT_TRUE(parse("5e 58 41 5e 46 53 5e 58 5a").empty());
}
