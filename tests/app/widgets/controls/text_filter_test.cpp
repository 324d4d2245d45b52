#include "app/widgets/controls/text_filter.h"

#include <gtest/gtest.h>

using namespace molv;
using std::nullopt;
using std::optional;

namespace {
struct Correction {
    const char* text;
    optional<qint64> min, max;
    optional<const char*> expected; // nullopt: nothing reported
};
} // namespace

TEST(TextFilterTest, NumberCorrectionOnFocusLoss) {
    const Correction cases[] = {
        {"300", 0, 255, "255"},
        {"-5", 0, 255, "0"},
        {"12", 0, 255, "12"}, // reported again though unchanged
        {"007", nullopt, nullopt, "007"}, // absent bounds count as not 0: kept as typed
        {"007", 0, 0, "7"},
        {"-0", 0, 0, "0"},
        {"007", 1, 10, "007"},
        {"5", 10, 3, "3"}, // min above max: min first, then max, both on n as typed
        {"50", 10, 3, "3"},
        {"", 0, 255, nullopt},
        {"-", 0, 255, nullopt},
        {"99999999999999999999", 0, 0, nullopt}, // beyond 64 bits: left alone
        {"9223372036854775807", 0, 0, "9223372036854775807"},
        {"-3", nullopt, 10, "-3"},
        {"30", nullopt, 10, "10"},
    };
    for (const auto& c : cases) {
        const auto got = text_filter::correctNumber(QString::fromLatin1(c.text), c.min, c.max);
        if (c.expected) {
            ASSERT_TRUE(got.has_value()) << c.text;
            EXPECT_EQ(got->toStdString(), *c.expected) << c.text;
        } else {
            EXPECT_FALSE(got.has_value()) << c.text;
        }
    }
}

TEST(TextFilterTest, EditFilters) {
    struct Case {
        text_filter::Rules rules;
        const char* previous;
        const char* next;
        const char* expected;
    };
    const text_filter::Rules number{true, nullopt, {}};
    const text_filter::Rules hex2{false, 2, QStringLiteral("[0-9A-Fa-f]")};
    const Case cases[] = {
        {number, "", "12a3", "12"}, // a paste keeps the longest valid beginning
        {number, "", "a12", ""},
        {number, "12", "1-2", "1"}, // "-" between digits drops the rest
        {number, "", "-12", "-12"},
        {number, "12", "12a", "12"}, // a typed letter is not taken
        {{false, 3, {}}, "123", "1234", "123"},
        {{false, 3, {}}, "123", "1423", "123"}, // a full box refuses an insertion
        {{false, 3, {}}, "", "12345", "123"}, // a long paste into an empty box is cut
        {{false, 0, {}}, "", "12345", "12345"},
        {hex2, "", "a1g", "a1"}, // the pattern drops each non-matching character
        {hex2, "", "gab", "a"}, // the length limit comes before the pattern
        {{false, nullopt, QStringLiteral("[0-9A-Fa-f]")}, "", "x1y2z3", "123"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            text_filter::apply(c.rules, QString::fromLatin1(c.previous), QString::fromLatin1(c.next)).toStdString(),
            c.expected)
            << c.previous << " -> " << c.next;
}
