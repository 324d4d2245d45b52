/*
 * Checks, with one table, which method name four look-ups give for the same download kind. A kind
 * can have a method for one target and the empty text for another: 2 gives dfu-standard for
 * firmware, diy for wifi, bin for font and nothing for web.
 */
#include "app/tool/device/fuction_type.h"

#include <gtest/gtest.h>

using namespace molv;
using Json = nlohmann::ordered_json;

TEST(FuctionType, MethodTablesPerDownloadKind) {
    const struct {
        Json value;
        const char *firmware, *wifi, *font, *web;
    } cases[] = {
        {1, "bin", "bin", "bin", "diy"},
        {2, "dfu-standard", "diy", "bin", ""},
        {3, "ymodem", "", "bin", ""},
        {4, "dfu-img", "", "bin", ""},
        {5, "ext4", "", "diy", ""},
        {6, "ext4_extend", "", "", ""},
        {7, "binota", "", "", ""},
        {8, "diy", "", "", ""},
        {9, "posPrinter", "", "", ""},
        {10, "", "", "", ""},
        {0, "", "", "", ""},
        {-1, "", "", "", ""},
        {Json(), "", "", "", ""},
        {"1", "", "", "", ""},
        {1.5, "", "", "", ""},
        {true, "", "", "", ""},
    };
    // Numbers outside the table and values that are not integers, such as 1.5, true or the text
    // "1", give the empty text and no exception.
    for (const auto& c : cases) {
        const std::string shown = c.value.dump();
        EXPECT_EQ(fuction_type::functionType(c.value), c.firmware) << shown;
        EXPECT_EQ(fuction_type::wifiFunctionType(c.value), c.wifi) << shown;
        EXPECT_EQ(fuction_type::fontFunctionType(c.value), c.font) << shown;
        EXPECT_EQ(fuction_type::webFunctionType(c.value), c.web) << shown;
    }
}
