// Where a wrapped label of Japanese or Chinese text may break. Qt's line breaking lets such a text
// break between any two characters, so a narrow label ends up with a word cut in two or one
// character alone on a line ("ギャップ高さ(ドッ" / "ト)："). keepTogether joins with WORD JOINER
// (U+2060, drawn as nothing) where the text should not break.
#pragma once
#include <QString>

namespace molv::line_breaks {

inline constexpr QChar kWordJoiner{0x2060};

// The text with joiners where a line should not break: inside a run of katakana or of hiragana,
// before hiragana (okurigana and particles stay with their word), from a digit into the word it
// counts, inside brackets, and between the first two and the last two letters (no line of one
// letter). Breaks stay before a katakana word, a Han character, an opening bracket and after a
// closing one. A text without kana or Han characters comes back as it is.
QString keepTogether(const QString& text);

} // namespace molv::line_breaks
