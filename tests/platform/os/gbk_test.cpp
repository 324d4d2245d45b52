// GBK text read back as UTF-8, shared by the Linux and the Windows test programs.
#include "platform/os/gbk.h"

#include <gtest/gtest.h>

namespace molv::os {
namespace {

TEST(GbkBytesToUtf8, DecodesGbkAndRefusesMalformedInput) {
    struct Case {
        std::string gbk;
        std::optional<std::string> utf8;
    };
    const Case cases[] = {
        {"", std::string()},
        {"AB\r\n", std::string("AB\r\n")},
        {"\xD6\xD0\xCE\xC4", std::string("\xE4\xB8\xAD\xE6\x96\x87")}, // 中文
        {"A\xD6", std::nullopt}, // a two-byte character cut off
        {"\xFF\xFF", std::nullopt}, // not GBK
    };
    for (const Case& c : cases) EXPECT_EQ(gbkBytesToUtf8(c.gbk), c.utf8) << c.gbk;
}

TEST(GbkBytesToUtf8, ReadsBackWhatUtf8ToGbkWrote) {
    const std::string text = "\xE6\xB5\x8B\xE8\xAF\x95 label 1";
    EXPECT_EQ(gbkBytesToUtf8(utf8ToGbk(text)), text);
}

} // namespace
} // namespace molv::os
