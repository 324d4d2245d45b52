/*
 * Pins down the rules of the scale without a channel or a timer: how weights become text and are
 * read back, how tare and zero shift what a load reads as, and which feed lines count. The model
 * tests set a load, give a command and take a fresh reading, since a reading is a snapshot of the
 * moment it was taken. The feed tests check that a refused line comes with a reason.
 */
#include "platform/scale_driver/feed_line.h"
#include "platform/scale_driver/scale_model.h"

#include <gtest/gtest.h>
#include <limits>

using namespace molv::scale;

// The table holds the edges: 1234.5678 rounds up to 1234.568, -0.0001 rounds to nothing and must
// lose its minus sign too, and NaN and both infinities read as 0.000.
TEST(ScaleWeightTextTest, FormatsThreeDecimalsAndNeverShowsNonNumbers) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        const char* text;
    } cases[] = {{1.5, "1.500"},          {0, "0.000"},
                 {-0.0001, "0.000"},      {-0.25, "-0.250"},
                 {1234.5678, "1234.568"}, {std::numeric_limits<double>::quiet_NaN(), "0.000"},
                 {inf, "0.000"},          {-inf, "0.000"}};
    for (const auto& c : cases) EXPECT_EQ(formatWeight(c.value), QString::fromLatin1(c.text)) << c.text;
}

// Two outcomes must stay apart: nullopt means the text is no number, while nan and inf are
// accepted and become 0.0. Spaces around the number are allowed, but a decimal comma, a unit
// behind it or a second point refuses the whole text.
TEST(ScaleWeightTextTest, ParsesDecimalTextsInTheCLocaleOnly) {
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {{"1.25", 1.25},
                 {" 2.5 ", 2.5},
                 {"-0.75", -0.75},
                 {"0", 0.0},
                 {"nan", 0.0},
                 {"inf", 0.0},
                 {"-inf", 0.0},
                 {"1,5", std::nullopt},
                 {"", std::nullopt},
                 {"heavy", std::nullopt},
                 {"1.5kg", std::nullopt},
                 {"1.5.0", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(parseWeight(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(ScaleModelTest, TareZeroAndExitTareFollowTheLoad) {
    ScaleModel scale;
    scale.setLoad(2.0);
    ScaleReading r = scale.reading();
    EXPECT_EQ(r.mode, kNormalMode);
    EXPECT_DOUBLE_EQ(r.grossWeight, 2.0);
    EXPECT_DOUBLE_EQ(r.netWeight, 2.0);
    EXPECT_FALSE(r.zero);

    EXPECT_EQ(scale.tare(), 0); // the container's weight becomes the tare
    // With a tare of 2.0, a load of 3.5 gives a net weight of 3.5 - 2.0 = 1.5, and the gross
    // weight stays at 3.5.
    scale.setLoad(3.5);
    r = scale.reading();
    EXPECT_EQ(r.mode, kTareMode);
    EXPECT_DOUBLE_EQ(r.tareWeight, 2.0);
    EXPECT_DOUBLE_EQ(r.netWeight, 1.5);
    EXPECT_DOUBLE_EQ(r.grossWeight, 3.5);

    scale.exitTare();
    r = scale.reading();
    EXPECT_EQ(r.mode, kNormalMode);
    EXPECT_DOUBLE_EQ(r.tareWeight, 0);
    EXPECT_DOUBLE_EQ(r.netWeight, 3.5);

    EXPECT_EQ(scale.zero(), 0); // what lies there now reads 0
    EXPECT_TRUE(scale.reading().zero);
    // Zeroing took 3.5 as the new origin, so a load of 4.0 now reads 4.0 - 3.5 = 0.5 and the zero
    // flag drops.
    scale.setLoad(4.0);
    EXPECT_DOUBLE_EQ(scale.reading().grossWeight, 0.5);
    EXPECT_FALSE(scale.reading().zero);
}

// Weights travel as texts of three decimals and the zero flag as a real boolean; the type checks
// come first because toString and toBool fall back to a default on another type.
TEST(ScaleModelTest, MessageCarriesTextsAndTheZeroFlag) {
    ScaleModel scale;
    scale.setLoad(1.5);
    scale.setUnit(QStringLiteral("lb"));
    const QCborMap m = scale.reading().toMessage();
    EXPECT_EQ(m.value(QStringLiteral("mode")).toString(), kNormalMode);
    EXPECT_EQ(m.value(QStringLiteral("unit")).toString(), QStringLiteral("lb"));
    EXPECT_EQ(m.value(QStringLiteral("status")).toString(), QStringLiteral("stable"));
    ASSERT_TRUE(m.value(QStringLiteral("zero")).isBool());
    EXPECT_FALSE(m.value(QStringLiteral("zero")).toBool());
    for (const char* key : {"netWeight", "grossWeight"}) {
        ASSERT_TRUE(m.value(QLatin1String(key)).isString()) << key;
        EXPECT_EQ(m.value(QLatin1String(key)).toString(), QStringLiteral("1.500")) << key;
    }
    EXPECT_EQ(m.value(QStringLiteral("tareWeight")).toString(), QStringLiteral("0.000"));
}

TEST(FeedLineTest, ReadsLoadUnitAndStatusOrRefusesTheLine) {
    // The load may come as a text or as a number, and a key the parser doesn't know is passed
    // over. Fields that the line leaves out stay unset in the update.
    const auto update = parseFeedLine(R"({"load": "1.5", "unit": "kg", "status": "unstable", "other": 1})");
    ASSERT_TRUE(update);
    EXPECT_EQ(update->load, 1.5);
    EXPECT_EQ(update->unit, QStringLiteral("kg"));
    EXPECT_EQ(update->status, QStringLiteral("unstable"));

    const auto number = parseFeedLine(R"({"load": 0.25})");
    ASSERT_TRUE(number);
    EXPECT_EQ(number->load, 0.25);
    EXPECT_FALSE(number->unit);

    EXPECT_EQ(parseFeedLine(R"({"load": "nan"})")->load, 0.0);

    for (const char* bad : {"", "1.5", "[1.5]", "{\"load\": \"1,5\"}", "{\"load\": true}", "{\"unit\": 3}",
                            "{\"status\": null}", "{\"load\": "}) {
        // A new text for each line, so a reason left by an earlier refusal can't satisfy the
        // check.
        QString why;
        EXPECT_FALSE(parseFeedLine(bad, &why)) << bad;
        EXPECT_FALSE(why.isEmpty()) << bad;
    }
}
