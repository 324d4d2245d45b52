/*
 * htmlUnescape copies text up to each "&" and lets numericReference or namedReference try to read
 * a reference there. Both append the decoded characters to the output themselves and return the
 * index to go on from, or -1 with the output untouched, in which case the "&" is kept as plain
 * text. Code points from either path go through appendCodePoint, which settles replacements and
 * surrogate pairs.
 */
#include "app/tool/codec/html_unescape.h"

#include "app/tool/codec/html_entities.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace molv::custom_instruction {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
// Limits how far namedReference looks ahead; a table name longer than this, counting its ";",
// could not be found.
constexpr std::size_t kLongestName = 32;

// The HTML5 meaning of numeric references to C1 control codes.
char32_t c1Replacement(char32_t code) {
    static constexpr char16_t table[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                           0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    // The code must lie in 0x80 to 0x9F, which appendCodePoint checks before the call. A 0 entry
    // means no replacement: 0x80 becomes U+20AC, while 0x81 stays.
    const char16_t mapped = table[code - 0x80];
    return mapped ? mapped : code;
}

void appendCodePoint(QString& out, char32_t code) {
    if (code >= 0x80 && code <= 0x9F) code = c1Replacement(code);
    // Zero, lone surrogates and values past the Unicode range are no characters to output, so they
    // become U+FFFD.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = kReplacement;
    if (code > 0xFFFF) {
        // UTF-16 splits the 20 bits above 0x10000 into two halves: U+1F600 gives 0xF600, then D83D
        // and DE00.
        const char32_t v = code - 0x10000;
        out.append(QChar(static_cast<char16_t>(0xD800 + (v >> 10))));
        out.append(QChar(static_cast<char16_t>(0xDC00 + (v & 0x3FF))));
    } else {
        out.append(QChar(static_cast<char16_t>(code)));
    }
}

int digitValue(QChar c, bool hex) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (hex && u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (hex && u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

// A numeric reference at text[at] == '&', text[at + 1] == '#'. Returns the index after it, or -1
// when no digit follows (then it is no reference).
qsizetype numericReference(const QString& text, qsizetype at, QString& out) {
    qsizetype i = at + 2;
    const bool hex = i < text.size() && (text[i] == u'x' || text[i] == u'X');
    if (hex) ++i;
    const qsizetype firstDigit = i;
    char32_t value = 0;
    bool tooLarge = false;
    for (int d; i < text.size() && (d = digitValue(text[i], hex)) >= 0; ++i) {
        value = value * (hex ? 16 : 10) + static_cast<char32_t>(d);
        if (value > 0x10FFFF) {
            tooLarge = true;
            // Pinning the value just past the range keeps the next multiplication within 32 bits,
            // so a long number cannot wrap round to a valid character. The loop still consumes the
            // remaining digits.
            value = 0x110000;
        }
    }
    if (i == firstDigit) return -1;
    // The semicolon is optional: "&#65B" decodes to "AB".
    if (i < text.size() && text[i] == u';') ++i;
    appendCodePoint(out, tooLarge ? kReplacement : value);
    return i;
}

const html_entities::NamedReference* findName(const std::string& name) {
    const auto* begin = html_entities::kNamedReferences;
    const auto* end = begin + html_entities::kNamedReferenceCount;
    // The binary search needs the table in the same byte order that strcmp uses. It finds the
    // first name not less than the wanted one, hence the equality test afterwards.
    const auto* it =
        std::lower_bound(begin, end, name, [](const html_entities::NamedReference& r, const std::string& n) {
            return std::strcmp(r.name, n.c_str()) < 0;
        });
    return it != end && name == it->name ? it : nullptr;
}

// A named reference after text[at] == '&': the longest name of the table that the text continues
// with. Returns the index after it, or -1.
qsizetype namedReference(const QString& text, qsizetype at, QString& out) {
    std::string candidate;
    for (qsizetype i = at + 1; i < text.size() && candidate.size() < kLongestName; ++i) {
        const char16_t u = text[i].unicode();
        if (u >= 0x80) break;
        candidate.push_back(static_cast<char>(u));
    }
    // Trying the longest prefix first lets "&notin;" match "notin;" instead of the shorter "not",
    // while "&notit;" falls back to "not" and leaves "it;" as text.
    for (std::size_t length = candidate.size(); length > 0; --length) {
        if (const auto* ref = findName(candidate.substr(0, length))) {
            appendCodePoint(out, ref->first);
            if (ref->second) appendCodePoint(out, ref->second);
            return at + 1 + static_cast<qsizetype>(length);
        }
    }
    return -1;
}

} // namespace

QString htmlUnescape(const QString& text) {
    if (!text.contains(u'&')) return text;
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype amp = text.indexOf(u'&', i);
        if (amp < 0) {
            out.append(QStringView(text).mid(i));
            break;
        }
        out.append(QStringView(text).mid(i, amp - i));
        const bool numeric = amp + 1 < text.size() && text[amp + 1] == u'#';
        const qsizetype next = numeric ? numericReference(text, amp, out) : namedReference(text, amp, out);
        if (next < 0) {
            out.append(u'&');
            i = amp + 1;
        } else {
            // Scanning resumes after the reference, so decoded output is not decoded again:
            // "&amp;lt;" gives "&lt;".
            i = next;
        }
    }
    return out;
}

} // namespace molv::custom_instruction
