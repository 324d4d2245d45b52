// The GBK conversions, shared by the Linux test program and the Windows one under wine.
#include "platform/os/gbk.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace molv::os;

TEST(Gbk, DecodesWellFormedGbkAndRefusesMalformedInput) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {"", std::string()},
        {"abc\r\n", std::string("abc\r\n")},
        {"\xd6\xd0\xce\xc4", std::string("\xe4\xb8\xad\xe6\x96\x87")}, // 中文
        {"A\xd6\xd0"
         "B",
         std::string("A\xe4\xb8\xad"
                     "B")},
        {"A\xd6", std::nullopt}, // a lead byte cut off at the end
        {"\xd6\xd0\xff", std::nullopt}, // no GBK character starts with ff
        {"\x81\x20", std::nullopt}, // a lead byte with a trail byte no character has
    };
    for (const auto& [gbk, utf8] : cases) EXPECT_EQ(gbkToUtf8(std::string_view(gbk)), utf8) << gbk;
}

TEST(Gbk, DecodingUndoesTheEncoding) {
    const std::string text = "\xe6\xb5\x8b\xe8\xaf\x95 label 1\n\xe4\xb8\xad\xe6\x96\x87"; // 测试 label 1, 中文
    EXPECT_EQ(gbkToUtf8(utf8ToGbk(text)), text);
}

#ifdef QT_CORE_LIB
TEST(Gbk, QtFormDecodesToTextOrNothing) {
    EXPECT_EQ(gbkToUtf8(QByteArray("\xd6\xd0\xce\xc4")), std::optional<QString>(QStringLiteral("中文")));
    EXPECT_EQ(gbkToUtf8(QByteArray()), std::optional<QString>(QString()));
    EXPECT_EQ(gbkToUtf8(QByteArray("\xd6")), std::nullopt);
}
#endif
