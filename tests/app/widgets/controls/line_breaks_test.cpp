#include "app/widgets/controls/line_breaks.h"

#include <gtest/gtest.h>

using namespace molv;

namespace {

// "+" stands for a word joiner in the expected texts.
QString joined(const char* marked) {
    return QString::fromUtf8(marked).replace(u'+', line_breaks::kWordJoiner);
}

} // namespace

TEST(LineBreaksTest, JapaneseAndChineseBreakOnlyBetweenWords) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        // Katakana words, okurigana and particles, a bracketed part, the colon with its letter.
        {"ギャップ高さ(ドット)：", "ギ+ャ+ッ+プ高+さ(+ド+ッ+ト+)+："},
        {"ヘッドの1インチあたりのドット数：", "ヘ+ッ+ド+の1+イ+ン+チ+あ+た+り+のド+ッ+ト+数+："},
        // The first two and the last two letters: no line of one letter.
        {"黒マーク高さ(ドット)：", "黒+マ+ー+ク高+さ(+ド+ッ+ト+)+："},
        {"印刷速度：", "印+刷速+度+："},
        {"打印机名称：", "打+印机名+称+："},
        {"ドット、負の値で上へ", "ド+ッ+ト、負+の値+で上+へ"},
        {"ミリメートル", "ミ+リ+メ+ー+ト+ル"},
        {"自動(DHCP)：", "自+動(+D+H+C+P+)+："},
        // A Latin word before a katakana one breaks as Qt breaks it.
        {"Bluetoothアドレス：", "Bluetoothア+ド+レ+ス+："},
        // Texts without kana or Han characters are left to Qt.
        {"Printer name：", "Printer name："},
        {"Имя принтера：", "Имя принтера："},
        {"(1-100mm)", "(1-100mm)"},
        {"3 ips", "3 ips"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(line_breaks::keepTogether(QString::fromUtf8(c.text)), joined(c.expected)) << c.text;
}
