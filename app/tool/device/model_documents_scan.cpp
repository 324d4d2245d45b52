#include "app/tool/device/model_documents_scan.h"

#include "app/tool/json_read.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace molv::model_scan {
namespace {

using Json = nlohmann::ordered_json;

// What both passes note as the parser's events come: where each ModelList entry's braces are and
// its ModelName, building nothing. A later member of the same name replaces an earlier one, as it
// does in a parsed object. The depth is the number of open objects and lists before the event.
class EntryRules {
public:
    explicit EntryRules(std::size_t document) : document_(document) {}

    // `at`: the offset of the '{'.
    void startObject(std::size_t at) {
        if (depth_ == 0) rootIsObject_ = true;
        structured();
        if (depth_ == 1 && topKeyIsList_) { // a single object
            resetList();
            openEntry(at, 2);
        } else if (depth_ == 2 && inList_) {
            openEntry(at, 3);
        }
        ++depth_;
    }
    void startArray() {
        if (depth_ == 1 && topKeyIsList_) {
            resetList();
            inList_ = true;
        } else if (depth_ == 2 && inList_) {
            badEntry_ = true;
        }
        structured();
        ++depth_;
    }
    // `end`: the offset just after the '}'.
    void endObject(std::size_t end) {
        --depth_;
        if (open_ && depth_ + 1 == entryDepth_) {
            open_->end = end;
            found_.entries.push_back(std::move(*open_));
            open_.reset();
        }
    }
    void endArray() {
        --depth_;
        if (depth_ == 1) inList_ = false;
    }
    // Whether the text of a key here counts (elsewhere it need not be decoded).
    bool keyCounts() const { return depth_ == 1 || (open_ && depth_ == entryDepth_); }
    void key(std::string_view k) {
        if (depth_ == 1) topKeyIsList_ = k == "ModelList";
        if (open_ && depth_ == entryDepth_) nameNext_ = k == "ModelName";
    }
    // `make` builds the value only when it is a ModelName: most values are not kept.
    template <class Make>
    void scalar(Make&& make) {
        if (depth_ == 1 && topKeyIsList_) resetList(); // neither a list nor an object: no entry
        if (depth_ == 2 && inList_) badEntry_ = true;
        if (open_ && depth_ == entryDepth_ && nameNext_) {
            open_->name = make();
            open_->nameIsStructured = false;
            nameNext_ = false;
        }
    }

    Found take() {
        found_.rootIsObject = rootIsObject_;
        found_.badEntry = badEntry_;
        return std::move(found_);
    }

private:
    void structured() {
        if (open_ && depth_ == entryDepth_ && nameNext_) {
            open_->name.reset();
            open_->nameIsStructured = true;
            nameNext_ = false;
        }
    }
    void openEntry(std::size_t at, int depth) {
        open_.emplace();
        open_->document = document_;
        open_->begin = at;
        entryDepth_ = depth;
        nameNext_ = false;
    }
    void resetList() {
        found_.entries.clear();
        badEntry_ = false;
        inList_ = false;
    }

    std::size_t document_;
    int depth_ = 0;
    bool rootIsObject_ = false;
    bool topKeyIsList_ = false;
    bool inList_ = false;
    bool badEntry_ = false;
    bool nameNext_ = false;
    int entryDepth_ = 0;
    std::optional<ModelDocuments::Entry> open_;
    Found found_;
};

// ---- the parser's pass

// Walks the text for the parser and leaves in `*read` how far it has read, which is how the
// handler learns where an entry's braces are.
struct TrackedChars {
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    const char* at = nullptr;
    const char** read = nullptr;

    reference operator*() const { return *at; }
    TrackedChars& operator++() {
        *read = ++at;
        return *this;
    }
    TrackedChars operator++(int) {
        TrackedChars before = *this;
        ++*this;
        return before;
    }
    bool operator==(const TrackedChars& other) const { return at == other.at; }
};

// Checks one document as the full parser would and hands its events to the rules.
class EntryFinder : public nlohmann::json_sax<Json> {
public:
    EntryFinder(const char* start, const char** read, std::size_t document)
        : start_(start), read_(read), rules_(document) {}

    bool null() override {
        rules_.scalar([] { return Json(); });
        return true;
    }
    bool boolean(bool v) override {
        rules_.scalar([v] { return Json(v); });
        return true;
    }
    bool number_integer(number_integer_t v) override {
        rules_.scalar([v] { return Json(v); });
        return true;
    }
    bool number_unsigned(number_unsigned_t v) override {
        rules_.scalar([v] { return Json(v); });
        return true;
    }
    bool number_float(number_float_t v, const string_t&) override {
        rules_.scalar([v] { return Json(v); });
        return true;
    }
    bool string(string_t& v) override {
        rules_.scalar([&v] { return Json(std::move(v)); });
        return true;
    }
    bool binary(binary_t&) override {
        rules_.scalar([] { return Json(); });
        return true;
    }
    bool start_object(std::size_t) override {
        if (tooDeep()) return false;
        rules_.startObject(offset() - 1); // the '{' just read
        return true;
    }
    bool start_array(std::size_t) override {
        if (tooDeep()) return false;
        rules_.startArray();
        return true;
    }
    bool end_object() override {
        --open_;
        rules_.endObject(offset());
        return true;
    }
    bool end_array() override {
        --open_;
        rules_.endArray();
        return true;
    }
    bool key(string_t& k) override {
        rules_.key(k);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        error_ = e.what();
        return false;
    }

    const std::string& error() const { return error_; }
    Found take() { return rules_.take(); }

private:
    std::size_t offset() const { return static_cast<std::size_t>(*read_ - start_); }
    // Whatever reads an entry later walks it recursively, so a document that nests deeper than
    // outside JSON may is refused here, where it is loaded and checked.
    bool tooDeep() {
        if (++open_ <= json_read::kMaxDepth) return false;
        error_ = "nested deeper than " + std::to_string(json_read::kMaxDepth) + " levels";
        return true;
    }

    const char* start_;
    const char** read_;
    EntryRules rules_;
    std::string error_;
    std::size_t open_ = 0; // objects and lists open
};

// ---- the quick scan

// Bytes that stand for themselves inside a string: not '"', '\', a control character or the start
// of a multi-byte UTF-8 sequence.
constexpr std::array<bool, 256> plainStringBytes = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) plain[c] = c != '"' && c != '\\';
    return plain;
}();

constexpr bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

constexpr int hexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One pass over the bytes with the parser's grammar (RFC 8259, strings of well-formed UTF-8, no
// comments), giving the rules the parser's events. Any step that fails means "not sure": a syntax
// error, and also what the parser reads in a way of its own (a byte-order mark, a NUL byte, which it
// takes as the end of the text) or what would need its conversion to judge (a number so large that
// it might not fit a double, which the parser refuses).
class QuickScanner {
public:
    QuickScanner(const char* begin, const char* end, std::size_t document)
        : begin_(reinterpret_cast<const unsigned char*>(begin)), p_(begin_),
          end_(reinterpret_cast<const unsigned char*>(end)), rules_(document) {}

    bool run();
    Found take() { return rules_.take(); }

private:
    std::size_t offset() const { return static_cast<std::size_t>(p_ - begin_); }
    void skipSpace() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }
    bool string(bool& escaped);
    bool escape(const unsigned char*& p) const;
    bool utf8(const unsigned char*& p) const;
    bool number();
    bool literal(std::string_view word);

    const char* chars(const unsigned char* p) const { return reinterpret_cast<const char*>(p); }

    const unsigned char* const begin_;
    const unsigned char* p_;
    const unsigned char* const end_;
    std::string open_; // '{' or '[' for each open object or list
    EntryRules rules_;
};

bool QuickScanner::run() {
    // 0xEF may begin a byte-order mark, which only the parser's own reading skips.
    if (p_ != end_ && *p_ == 0xEF) return false;
    skipSpace();

value:
    if (p_ == end_) return false;
    switch (*p_) {
    case '{':
        if (open_.size() >= json_read::kMaxDepth) return false; // the parser names the fault
        rules_.startObject(offset());
        ++p_;
        open_.push_back('{');
        skipSpace();
        if (p_ == end_) return false;
        if (*p_ == '}') {
            ++p_;
            open_.pop_back();
            rules_.endObject(offset());
            goto next;
        }
        goto key;
    case '[':
        if (open_.size() >= json_read::kMaxDepth) return false;
        rules_.startArray();
        ++p_;
        open_.push_back('[');
        skipSpace();
        if (p_ == end_) return false;
        if (*p_ == ']') {
            ++p_;
            open_.pop_back();
            rules_.endArray();
            goto next;
        }
        goto value;
    case '"': {
        const unsigned char* token = p_;
        bool escaped = false;
        if (!string(escaped)) return false;
        rules_.scalar([&] {
            return escaped ? Json::parse(chars(token), chars(p_)) : Json(std::string(chars(token + 1), chars(p_ - 1)));
        });
        goto next;
    }
    case 't':
        if (!literal("true")) return false;
        rules_.scalar([] { return Json(true); });
        goto next;
    case 'f':
        if (!literal("false")) return false;
        rules_.scalar([] { return Json(false); });
        goto next;
    case 'n':
        if (!literal("null")) return false;
        rules_.scalar([] { return Json(); });
        goto next;
    default: {
        const unsigned char* token = p_;
        if (!number()) return false;
        // The parser's own conversion, so that the value is the one it reports.
        rules_.scalar([&] { return Json::parse(chars(token), chars(p_)); });
        goto next;
    }
    }

key:
    if (*p_ != '"') return false;
    {
        const unsigned char* token = p_;
        bool escaped = false;
        if (!string(escaped)) return false;
        if (!escaped)
            rules_.key(std::string_view(chars(token + 1), static_cast<std::size_t>(p_ - 1 - (token + 1))));
        else if (rules_.keyCounts())
            rules_.key(Json::parse(chars(token), chars(p_)).get_ref<const std::string&>());
    }
    skipSpace();
    if (p_ == end_ || *p_ != ':') return false;
    ++p_;
    skipSpace();
    goto value;

next: // after a value
    skipSpace();
    if (open_.empty()) return p_ == end_;
    if (p_ == end_) return false;
    if (*p_ == ',') {
        ++p_;
        skipSpace();
        if (p_ == end_) return false;
        if (open_.back() == '{') goto key;
        goto value;
    }
    if (*p_ == (open_.back() == '{' ? '}' : ']')) {
        const bool object = open_.back() == '{';
        ++p_;
        open_.pop_back();
        if (object)
            rules_.endObject(offset());
        else
            rules_.endArray();
        goto next;
    }
    return false;
}

// From the opening quote to just after the closing one.
bool QuickScanner::string(bool& escaped) {
    const unsigned char* p = p_ + 1;
    for (;;) {
        while (p != end_ && plainStringBytes[*p]) ++p;
        if (p == end_) return false;
        if (*p == '"') break;
        if (*p == '\\') {
            escaped = true;
            if (!escape(p)) return false;
        } else if (*p >= 0x80) {
            if (!utf8(p)) return false;
        } else {
            return false; // a control character
        }
    }
    p_ = p + 1;
    return true;
}

// The escapes the parser knows; a \u escape of a surrogate only as a high one followed by a low one.
bool QuickScanner::escape(const unsigned char*& p) const {
    if (end_ - p < 2) return false;
    switch (p[1]) {
    case '"':
    case '\\':
    case '/':
    case 'b':
    case 'f':
    case 'n':
    case 'r':
    case 't': p += 2; return true;
    case 'u': break;
    default: return false;
    }
    const auto codeUnit = [this](const unsigned char* at) {
        if (end_ - at < 6 || at[0] != '\\' || at[1] != 'u') return -1;
        int unit = 0;
        for (int i = 2; i < 6; ++i) {
            const int digit = hexValue(at[i]);
            if (digit < 0) return -1;
            unit = unit << 4 | digit;
        }
        return unit;
    };
    const int first = codeUnit(p);
    if (first < 0 || (first >= 0xDC00 && first <= 0xDFFF)) return false;
    if (first >= 0xD800 && first <= 0xDBFF) {
        const int second = codeUnit(p + 6);
        if (second < 0xDC00 || second > 0xDFFF) return false;
        p += 12;
        return true;
    }
    p += 6;
    return true;
}

// One well-formed UTF-8 sequence of two to four bytes (no overlong forms, no surrogates, at most
// U+10FFFF).
bool QuickScanner::utf8(const unsigned char*& p) const {
    const unsigned char lead = *p;
    int length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return false;
    }
    if (end_ - p < length) return false;
    if (p[1] < low || p[1] > high) return false;
    for (int i = 2; i < length; ++i)
        if (p[i] < 0x80 || p[i] > 0xBF) return false;
    p += length;
    return true;
}

// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?, and sure to fit a double.
bool QuickScanner::number() {
    const unsigned char* p = p_;
    if (*p == '-') ++p;
    if (p == end_ || !isDigit(*p)) return false;
    const unsigned char* integer = p;
    if (*p == '0')
        ++p;
    else
        while (p != end_ && isDigit(*p)) ++p;
    const long integerDigits = p - integer;
    if (p != end_ && *p == '.') {
        ++p;
        if (p == end_ || !isDigit(*p)) return false;
        while (p != end_ && isDigit(*p)) ++p;
    }
    long exponent = 0;
    if (p != end_ && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negative = false;
        if (p != end_ && (*p == '+' || *p == '-')) negative = *p++ == '-';
        if (p == end_ || !isDigit(*p)) return false;
        for (; p != end_ && isDigit(*p); ++p) exponent = std::min(exponent * 10 + (*p - '0'), 100000L);
        if (negative) exponent = -exponent;
    }
    // Below 10^(integerDigits + exponent), so below 10^308 it is finite; beyond, the parser decides.
    if (integerDigits + exponent > 308) return false;
    p_ = p;
    return true;
}

bool QuickScanner::literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(chars(p_), word.size()) != word)
        return false;
    p_ += word.size();
    return true;
}

} // namespace

std::optional<Found> quickScan(const char* begin, const char* end, std::size_t document) {
    QuickScanner scanner(begin, end, document);
    if (!scanner.run()) return std::nullopt;
    return scanner.take();
}

std::optional<Found> parserScan(const char* begin, const char* end, std::size_t document, std::string& error) {
    const char* read = begin;
    EntryFinder finder(begin, &read, document);
    if (!Json::sax_parse(TrackedChars{begin, &read}, TrackedChars{end, &read}, &finder)) {
        error = finder.error();
        return std::nullopt;
    }
    return finder.take();
}

} // namespace molv::model_scan
