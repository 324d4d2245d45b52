// The tokenizer shared by the schema text and the query texts: names, JSON string literals (every
// escape, surrogate pairs), integers, reals and punctuation. Commas count as blanks.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace molv::query_engine {

class ScanError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Token {
    enum Kind { End, Name, String, Int, Float, Punct, Newline };
    Kind kind = End;
    std::string text; // name, decoded string, punctuation character or number as written
    std::int64_t intValue = 0;
    double floatValue = 0;
};

class TextScanner {
public:
    // With newlines set, line ends are tokens (the schema is line-oriented) and "//" starts a
    // comment; without, line ends are blanks and "#" starts a comment.
    TextScanner(std::string_view text, bool newlines);

    Token next();
    const Token& peek();
    int line() const { return line_; }

private:
    Token scan();
    Token scanString();
    Token scanNumber();
    void appendUtf8(std::string& out, std::uint32_t cp);
    unsigned readHex4();
    [[noreturn]] void fail(const std::string& what) const;

    std::string_view text_;
    std::size_t pos_ = 0;
    bool newlines_;
    int line_ = 1;
    bool havePeek_ = false;
    Token peeked_;
};

} // namespace molv::query_engine
