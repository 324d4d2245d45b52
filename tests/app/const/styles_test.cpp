/*
 * Pins the hex colour parser, a few named colours and text styles, and the check for characters
 * outside ASCII. The expected colours are written as 0xAARRGGBB.
 */
#include "app/tool/codec/color_util.h"
#include "app/tool/regexp_utils.h"
#include "app/widgets/controls/app_colors.h"
#include "app/widgets/controls/app_text_style.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace molv;

TEST(ColorUtil, FromHex) {
    struct Case {
        const char* text;
        std::uint32_t argb;
    };
    // Six digits get an opaque FF alpha; eight digits carry their own alpha in front, so
    // "0019549c" stays fully transparent instead of being made opaque.
    const Case cases[] = {
        {"#19549c", 0xFF19549C},  {"19549c", 0xFF19549C},  {"#8019549c", 0x8019549C},
        {"0019549c", 0x0019549C}, {"#000000", 0xFF000000},
    };
    for (const Case& c : cases) EXPECT_EQ(ColorUtil::fromHex(c.text), c.argb) << c.text;
    EXPECT_THROW(ColorUtil::fromHex("#zzzzzz"), std::invalid_argument);
    EXPECT_THROW(ColorUtil::fromHex(""), std::invalid_argument);
}

TEST(ColorUtil, NamedColoursAndStyles) {
    EXPECT_EQ(AppColors::theme().rgba(), 0xFF19549Cu);
    EXPECT_EQ(AppColors::bgColor().rgba(), 0xFFE2EDFDu);
    EXPECT_EQ(AppTextStyle::setColorStyle().color.rgba(), 0xFF19548Cu); // not the theme colour
    EXPECT_EQ(AppTextStyle::setActiveUserStyle().size, 30);
    EXPECT_EQ(AppTextStyle::setActiveUserStyle().weight, 700);
}

TEST(RegExpUtils, NonAsciiIsFound) {
    EXPECT_FALSE(RegExpUtils::containsChineseOrSpecialCharacters(""));
    EXPECT_FALSE(RegExpUtils::containsChineseOrSpecialCharacters("label_01.bmp"));
    EXPECT_FALSE(RegExpUtils::containsChineseOrSpecialCharacters(QString(QChar(0x7F))));
    // U+007F above is the last ASCII character and is not reported; é is U+00E9, so an accented
    // Latin letter counts just as Chinese text does.
    EXPECT_TRUE(RegExpUtils::containsChineseOrSpecialCharacters("café.bmp"));
    EXPECT_TRUE(RegExpUtils::containsChineseOrSpecialCharacters("标签.bmp"));
}
