// Splitting the wide command line and the strict UTF-16 to UTF-8 conversion.
#include "platform/os/command_line.h"

#include <windows.h>
#include <gtest/gtest.h>

using namespace molv::os;

TEST(ToUtf8, ConvertsStrictly) {
    EXPECT_EQ(ToUtf8(L"\x6253\x5370"), "\xE6\x89\x93\xE5\x8D\xB0"); // 打印
    EXPECT_EQ(ToUtf8(L"a\xD83D\xDE00"), "a\xF0\x9F\x98\x80"); // a surrogate pair
    EXPECT_EQ(ToUtf8(L"abc\xD800"), ""); // unpaired high surrogate
    EXPECT_EQ(ToUtf8(L"\xDC00x"), ""); // unpaired low surrogate
    EXPECT_EQ(ToUtf8(L""), "");
    EXPECT_EQ(ToUtf8(nullptr), "");
}

TEST(CommandLine, HandsOnTheArgumentsAfterTheProgramName) {
    using Args = std::vector<std::string>;
    EXPECT_EQ(splitCommandLineUtf8(L"molv_console.exe a b"), (Args{"a", "b"}));
    EXPECT_EQ(splitCommandLineUtf8(L"\"C:\\Program Files\\molv_console.exe\""), Args{});
    EXPECT_EQ(splitCommandLineUtf8(L"x.exe -platform windows \"two words\" \x6253\x5370"),
              (Args{"-platform", "windows", "two words", "\xE6\x89\x93\xE5\x8D\xB0"}));
    // An argument that cannot be converted becomes "" and keeps its place.
    EXPECT_EQ(splitCommandLineUtf8(L"x.exe first bad\xD800 last"), (Args{"first", "", "last"}));
}

TEST(CommandLine, ReadsTheProcessCommandLine) {
    // argc and argv are not used: the wide command line is the source.
    const auto args = CommandLineArgumentsUtf8(0, nullptr);
    const auto expected = splitCommandLineUtf8(GetCommandLineW());
    EXPECT_EQ(args, expected);
}
