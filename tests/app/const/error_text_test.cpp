/*
 * Checks the table that turns numeric codes into translated text: it has to be complete in each
 * supported locale, and a JSON code matches only when it is an integer equal to an entry. The
 * fixture loads the built translations. Because the tests switch the locale of the shared
 * Translator, its destructor puts en_US back for whatever runs next.
 */
#include "app/const/error_text.h"
#include "platform/core/translator.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

using namespace molv;
using json = nlohmann::ordered_json;

struct ErrorTextTest : ::testing::Test {
    test::ProgramDir dir;
    ErrorTextTest() { test::useBuiltTranslations(); }
    ~ErrorTextTest() override { Translator::instance().setLocale("en_US"); }
};

TEST_F(ErrorTextTest, EveryCodeHasItsKeyAndEveryKeyATextInEveryLocale) {
    // Pins the table size, so an entry added or dropped has to be matched here.
    EXPECT_EQ(error_text::errorText().size(), 80);
    for (const QString& locale : Translator::supportedLocales()) {
        Translator::instance().setLocale(locale);
        for (auto it = error_text::errorText().begin(); it != error_text::errorText().end(); ++it) {
            const QString text = error_text::errorCode(it.key());
            // A text equal to its own key counts as a missing translation.
            EXPECT_NE(text, it.value()) << it.key() << " has no text in " << locale.toStdString();
            EXPECT_FALSE(text.isEmpty());
        }
        EXPECT_NE(error_text::errorCode715("ERROR_ALREADY_EXIST"), "errorAlreadyExist");
    }
}

TEST_F(ErrorTextTest, LookUpRules) {
    const QString parFailureEn = error_text::errorCode(601);
    Translator::instance().setLocale("zh_CN");
    EXPECT_NE(error_text::errorCode(601), parFailureEn); // follows the current language
    Translator::instance().setLocale("en_US");

    struct Case {
        json code;
        QString expected;
    };
    // The JSON kind matters as well as the value: 601 matches as a signed or an unsigned integer,
    // but the string "601" and the double 601.0 give "unknown". 4294967295 is listed because
    // narrowing it to 32 bits would give -1, which does have an entry.
    const Case cases[] = {
        {601, parFailureEn},
        {715, tr("errorPrint")},
        {701, tr("working")},
        {746, tr("nameMis")},
        {-373, tr("usbBusy")},
        {-7115, "printerExist"},
        {0, "unknown"},
        {600, "unknown"},
        {718, "unknown"},
        {"601", "unknown"},
        {json(), "unknown"},
        {601.5, "unknown"},
        {601.0, "unknown"},
        {json(601u), parFailureEn}, // the parser reads positive numbers as unsigned
        {json::parse("-1"), tr("invalidParams")},
        // Beyond int: never wrapped onto an entry of the table.
        {json(std::int64_t{4294967897}), "unknown"}, // 2^32 + 601
        {json::parse("4294967897"), "unknown"},
        {json::parse("18446744073709551615"), "unknown"}, // 2^64 - 1, -1 when narrowed
        {json::parse("4294967295"), "unknown"},
        {json(std::int64_t{-4294966695}), "unknown"}, // -2^32 + 601
        {json::parse("-9223372036854775808"), "unknown"},
        {json::parse("1e300"), "unknown"},
    };
    for (const Case& c : cases) EXPECT_EQ(error_text::errorCode(c.code), c.expected) << c.code.dump();
}

TEST_F(ErrorTextTest, Code715Messages) {
    EXPECT_EQ(error_text::errorCode715("ERROR_ALREADY_EXIST"), tr("errorAlreadyExist"));
    EXPECT_EQ(error_text::errorCode715("usbBusy"), tr("usbBusy"));
    EXPECT_EQ(error_text::errorCode715("no such key"), "no such key");
}
