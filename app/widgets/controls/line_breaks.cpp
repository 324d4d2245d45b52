/*
 * Sorts each UTF-16 unit into a kind, then decides for each gap between neighbours whether a line
 * may break there. A first pass judges gaps by the two kinds and the bracket depth, a second ties
 * the letters at both ends, and the last writes a joiner into each marked gap.
 */
#include "app/widgets/controls/line_breaks.h"

#include <QList>

namespace molv::line_breaks {
namespace {

enum class Kind { Katakana, Hiragana, Han, Digit, Open, Close, Space, Mark, Other };

// The order of the tests counts: brackets are also punctuation, so they must be recognised before
// Mark. Half of a surrogate pair ends up as Other.
Kind kindOf(QChar c) {
    const char16_t u = c.unicode();
    if ((u >= 0x30A0 && u <= 0x30FF) || (u >= 0xFF66 && u <= 0xFF9F) || (u >= 0x31F0 && u <= 0x31FF))
        return Kind::Katakana;
    if (u >= 0x3040 && u <= 0x309F) return Kind::Hiragana;
    if ((u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF) || u == 0x3005) return Kind::Han;
    if (c.isDigit()) return Kind::Digit;
    if (u == u'(' || u == u'[' || u == 0xFF08 || u == 0x300C || u == 0x3010 || u == 0xFF3B) return Kind::Open;
    if (u == u')' || u == u']' || u == 0xFF09 || u == 0x300D || u == 0x3011 || u == 0xFF3D) return Kind::Close;
    if (c.isSpace()) return Kind::Space;
    // Punctuation and symbols (a colon, a comma, a hyphen): no letter of their own.
    if (c.isPunct() || c.isSymbol()) return Kind::Mark;
    return Kind::Other;
}

bool isCjk(Kind k) {
    return k == Kind::Katakana || k == Kind::Hiragana || k == Kind::Han;
}

bool isLetter(Kind k) {
    return isCjk(k) || k == Kind::Digit || k == Kind::Other;
}

} // namespace

// For "ギャップ高さ(ドット)：" the pieces that stay whole are "ギャップ", "高さ" and "(ドット)：".
QString keepTogether(const QString& text) {
    QList<Kind> kinds;
    bool cjk = false;
    for (QChar c : text) {
        kinds.append(kindOf(c));
        cjk = cjk || isCjk(kinds.last());
    }
    if (!cjk) return text;
    const qsizetype n = text.size();
    // join[i]: no break between character i and i + 1.
    QList<bool> join(n, false);
    int depth = 0;
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const Kind a = kinds[i];
        const Kind b = kinds[i + 1];
        // The depth changes before the gap after this character is judged, so the gap behind an
        // opening bracket counts as inside and the one behind its closing bracket as outside. A
        // closing bracket without an opening one leaves it at 0.
        if (a == Kind::Open) ++depth;
        if (a == Kind::Close && depth > 0) --depth;
        if (a == Kind::Space || b == Kind::Space || text[i].isHighSurrogate()) continue;
        join[i] = (a == b && (a == Kind::Katakana || a == Kind::Hiragana)) || b == Kind::Hiragana ||
                  (a == Kind::Digit && isLetter(b)) || (depth > 0 && b != Kind::Open) || b == Kind::Close;
    }
    // The first two and the last two letters (past the closing punctuation) stay on one line.
    QList<qsizetype> letters;
    // Skipping the low surrogate counts a pair as one letter.
    for (qsizetype i = 0; i < n; ++i)
        if (isLetter(kinds[i]) && !text[i].isLowSurrogate()) letters.append(i);
    // Ties two letters and any marks between them, but only when both are kana or Han and no space
    // lies between.
    const auto joinSpan = [&](qsizetype from, qsizetype to) {
        if (!isCjk(kinds[from]) || !isCjk(kinds[to])) return;
        for (qsizetype i = from; i < to; ++i)
            if (kinds[i] == Kind::Space) return;
        for (qsizetype i = from; i < to; ++i) join[i] = true;
    };
    if (letters.size() >= 2) {
        joinSpan(letters[0], letters[1]);
        joinSpan(letters[letters.size() - 2], letters.last());
        // What follows the last letter (a colon, a closing bracket) goes with it.
        for (qsizetype i = letters.last(); i + 1 < n; ++i)
            if (kinds[i + 1] != Kind::Space) join[i] = true;
    }
    QString out;
    // Each character is followed by at most one joiner, so twice the length is enough.
    out.reserve(n * 2);
    for (qsizetype i = 0; i < n; ++i) {
        out.append(text[i]);
        if (join[i]) out.append(kWordJoiner);
    }
    return out;
}

} // namespace molv::line_breaks
