/*
 * Splits a text into tokens, for a line-based language or a free-form one depending on the
 * newlines flag. next() and peek() share a buffer of one token in front of scan(), which skips
 * blanks and comments and then chooses the kind of token from its first character. pos_ only moves
 * forward, and line_ counts the line ends passed, for use in error messages. Text that fits no
 * token ends in a ScanError.
 */
#include "platform/query_engine/text_scanner.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

namespace molv::query_engine {

TextScanner::TextScanner(std::string_view text, bool newlines) : text_(text), newlines_(newlines) {}

// Hands out the peeked token first, if there is one. It is moved out, so a reference obtained from
// peek() must not be read after this call.
Token TextScanner::next() {
    if (havePeek_) {
        havePeek_ = false;
        return std::move(peeked_);
    }
    return scan();
}

// Scans at most one token ahead; repeated calls return the same token until next() takes it.
const Token& TextScanner::peek() {
    if (!havePeek_) {
        peeked_ = scan();
        havePeek_ = true;
    }
    return peeked_;
}

void TextScanner::fail(const std::string& what) const {
    throw ScanError(what + " at line " + std::to_string(line_));
}

// Plain ASCII ranges, so the result does not depend on the locale, and the bytes of a non-ASCII
// letter are not part of a name.
static bool isNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
static bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

Token TextScanner::scan() {
    for (;;) {
        // A default Token stands for the end, and asking again gives it again, because pos_ stays
        // where it is.
        if (pos_ >= text_.size()) return Token{};
        char c = text_[pos_];
        if (c == '\n') {
            ++pos_;
            ++line_;
            if (newlines_) {
                Token t;
                t.kind = Token::Newline;
                return t;
            }
            continue;
        }
        // Commas count as blanks, so lists may be written with or without them.
        if (c == ' ' || c == '\t' || c == '\r' || c == ',') {
            ++pos_;
            continue;
        }
        // The flag also picks the comment mark: "//" when line ends matter, "#" when they do not.
        // The skipping stops before the line end, so the next turn still counts it and, with
        // newlines on, still reports it.
        if ((newlines_ && c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') || (!newlines_ && c == '#')) {
            while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
            continue;
        }
        break;
    }
    char c = text_[pos_];
    if (c == '"') return scanString();
    if (c == '-' || isDigit(c)) return scanNumber();
    if (isNameStart(c)) {
        std::size_t start = pos_;
        while (pos_ < text_.size() && (isNameStart(text_[pos_]) || isDigit(text_[pos_]))) ++pos_;
        Token t;
        t.kind = Token::Name;
        t.text = std::string(text_.substr(start, pos_ - start));
        return t;
    }
    static constexpr std::string_view kPunct = "{}()[]:=?@.";
    if (kPunct.find(c) != std::string_view::npos) {
        ++pos_;
        Token t;
        t.kind = Token::Punct;
        t.text = std::string(1, c);
        return t;
    }
    fail("unexpected character");
}

// Digits with an optional minus sign are an Int; a fraction or an exponent makes the token a
// Float. So "-12" is an Int and "1e3" a Float of 1000, while "1." and "-" fail for want of a
// digit.
Token TextScanner::scanNumber() {
    std::size_t start = pos_;
    if (text_[pos_] == '-') ++pos_;
    if (pos_ >= text_.size() || !isDigit(text_[pos_])) fail("a digit");
    while (pos_ < text_.size() && isDigit(text_[pos_])) ++pos_;
    bool real = false;
    if (pos_ < text_.size() && text_[pos_] == '.') {
        real = true;
        ++pos_;
        if (pos_ >= text_.size() || !isDigit(text_[pos_])) fail("a digit after '.'");
        while (pos_ < text_.size() && isDigit(text_[pos_])) ++pos_;
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
        real = true;
        ++pos_;
        if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
        if (pos_ >= text_.size() || !isDigit(text_[pos_])) fail("an exponent");
        while (pos_ < text_.size() && isDigit(text_[pos_])) ++pos_;
    }
    // Without this, "12ab" would be read as the number 12 followed by the name ab.
    if (pos_ < text_.size() && isNameStart(text_[pos_])) fail("a blank after a number");
    Token t;
    t.text = std::string(text_.substr(start, pos_ - start));
    // strtoll reports overflow through errno but does not clear it on success, so an old ERANGE
    // would make a good number fail.
    errno = 0;
    if (real) {
        t.kind = Token::Float;
        t.floatValue = std::strtod(t.text.c_str(), nullptr);
    } else {
        t.kind = Token::Int;
        t.intValue = std::strtoll(t.text.c_str(), nullptr, 10);
        if (errno == ERANGE) fail("an integer out of range");
    }
    return t;
}

// Builds the value from the highest digit down, shifting four bits each time: "00e9" gives 0, 0,
// 14 and then 14 * 16 + 9 = 233. The length is checked once in front, so the loop can read without
// checking.
unsigned TextScanner::readHex4() {
    if (pos_ + 4 > text_.size()) fail("four hexadecimal digits");
    unsigned v = 0;
    for (int i = 0; i < 4; ++i) {
        char c = text_[pos_++];
        v <<= 4;
        if (c >= '0' && c <= '9')
            v |= unsigned(c - '0');
        else if (c >= 'a' && c <= 'f')
            v |= unsigned(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            v |= unsigned(c - 'A' + 10);
        else
            fail("a hexadecimal digit");
    }
    return v;
}

// Writes one to four bytes according to the size of the code point. 0xE9 lies below 0x800 and
// becomes 0xC3 0xA9: the upper bits, 3, go into the first byte and the lower six, 0x29, into the
// second. Surrogates have no UTF-8 form, and scanString keeps them out.
void TextScanner::appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Returns the text with its escapes resolved and without the quotes. A raw line end fails as a
// control character, so a string cannot span lines and line_ needs no care here.
Token TextScanner::scanString() {
    ++pos_; // opening quote
    Token t;
    t.kind = Token::String;
    for (;;) {
        if (pos_ >= text_.size()) fail("the end of a text");
        // Unsigned, because with a signed char the bytes of UTF-8 letters would be negative and
        // fail the control character test below.
        unsigned char c = static_cast<unsigned char>(text_[pos_++]);
        if (c == '"') return t;
        if (c < 0x20) fail("an escaped control character");
        if (c != '\\') {
            t.text += char(c);
            continue;
        }
        if (pos_ >= text_.size()) fail("an escape");
        char e = text_[pos_++];
        switch (e) {
        case '"': t.text += '"'; break;
        case '\\': t.text += '\\'; break;
        case '/': t.text += '/'; break;
        case 'b': t.text += '\b'; break;
        case 'f': t.text += '\f'; break;
        case 'n': t.text += '\n'; break;
        case 'r': t.text += '\r'; break;
        case 't': t.text += '\t'; break;
        case 'u': {
            std::uint32_t cp = readHex4();
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                if (pos_ + 2 > text_.size() || text_[pos_] != '\\' || text_[pos_ + 1] != 'u')
                    fail("the low half of a surrogate pair");
                pos_ += 2;
                std::uint32_t low = readHex4();
                if (low < 0xDC00 || low > 0xDFFF) fail("the low half of a surrogate pair");
                // Each half carries ten bits, counted from 0x10000. For D83D and DE00 that is
                // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                fail("a surrogate pair");
            }
            appendUtf8(t.text, cp);
            break;
        }
        default: fail("a known escape");
        }
    }
}

} // namespace molv::query_engine
