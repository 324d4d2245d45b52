/*
 * Checks how a text is picked for a locale: the locale is turned into a language number, and the
 * first list entry with that number gives the text, or the caller's default stands in.
 */
#include "app/tool/i18n.h"

#include <gtest/gtest.h>

using namespace molv;
using Json = nlohmann::ordered_json;

TEST(I18n, PicksTheFirstEntryOfTheLocalesLanguageNumber) {
    const Json list = Json::parse(R"([
        {"LanguageType": 1, "LanguageText": "Speed"},
        {"LanguageType": 2, "LanguageText": "速度"},
        {"LanguageType": 2, "LanguageText": "second"},
        {"LanguageType": 6, "LanguageText": ""},
        {"LanguageType": 7},
        {"LanguageText": "untyped"}
    ])");
    const struct {
        const char* locale;
        const char* expected;
    } cases[] = {
        {"en_US", "Speed"},   {"zh_CN", "速度"}, {"ko_KR", "default"}, // empty text
        {"ja_JP", "default"}, // no text
        {"pt_PT", "default"}, // no entry
        {"en-US", "untyped"}, // no number: only the entry without a type matches
        {"", "untyped"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(i18n::getLanguageText(list, c.locale, "default"), QString::fromUtf8(c.expected)) << c.locale;

    // A locale that is not known must not fall back to an entry that has a number. A null list and
    // a number stored as the text "1" give the default too.
    EXPECT_EQ(i18n::getLanguageText(Json::array({{{"LanguageType", 1}, {"LanguageText", "x"}}}), "xx_XX", "d"), "d");
    EXPECT_EQ(i18n::getLanguageText(Json(), "en_US", "d"), "d");
    EXPECT_EQ(i18n::getLanguageText(Json::array({{{"LanguageType", "1"}, {"LanguageText", "x"}}}), "en_US", "d"), "d");
}

TEST(I18n, LanguageNumbers) {
    const char* locales[] = {"en_US", "zh_CN", "zh_HK", "pt_PT", "ru_RU", "ko_KR", "ja_JP"};
    // Numbers start at 1 in the order of this array, so en_US is 1 and ja_JP is 7; reordering the
    // array breaks the check.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(i18n::languageNumber(locales[i]), i + 1);
    EXPECT_EQ(i18n::languageNumber("zh_TW"), std::nullopt);
}
