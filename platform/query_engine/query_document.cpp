/*
 * Parses a posted query text into an Operation by recursive descent with one token of lookahead.
 * parse reads the outer frame, that is the kind, one field, its arguments and its selection, and
 * value calls itself for lists and objects. Both read from the same scanner, so each step has to
 * consume exactly its own tokens. Errors of the grammar and of the scanner reach the caller as
 * validation errors.
 */
#include "platform/query_engine/query_document.h"

#include "platform/query_engine/engine_error.h"
#include "platform/query_engine/text_scanner.h"

#include <unordered_set>

namespace molv::query_engine {

namespace {

// Deeper nesting than any query of the client needs; bounds the recursion on hostile input.
constexpr int kMaxDepth = 32;

// Adds a name that is known to be new. An ordered object looks every name up among all it holds,
// so its own insertion (and contains) would make a long argument list quadratic.
void append(nlohmann::ordered_json& object, std::string name, nlohmann::ordered_json value) {
    auto& members = object.get_ref<nlohmann::ordered_json::object_t&>();
    // Calls the insertion of the underlying vector, which does not look for duplicates; the
    // callers keep a set of seen names for that.
    members.nlohmann::ordered_json::object_t::Container::emplace_back(std::move(name), std::move(value));
}

class DocumentParser {
public:
    explicit DocumentParser(std::string_view text) : scanner_(text, /*newlines=*/false) {}

    Operation parse() {
        Operation op;
        Token first = scanner_.peek();
        // The leading word may be left out: a text that starts with "{" is taken as a query.
        if (first.kind == Token::Name) {
            scanner_.next();
            if (first.text == "mutation")
                op.mutation = true;
            else if (first.text != "query")
                fail("'query' or 'mutation'");
        }
        punct('{');
        Token field = scanner_.next();
        if (field.kind != Token::Name) fail("an operation name");
        op.field = field.text;
        if (isPunct('(')) {
            scanner_.next();
            std::unordered_set<std::string> seen;
            while (!isPunct(')')) {
                Token name = scanner_.next();
                if (name.kind != Token::Name) fail("an argument name");
                // The set keeps its own copy of the name, so the text can be moved into the
                // arguments below.
                if (!seen.insert(name.text).second) fail("each argument once");
                punct(':');
                append(op.args, std::move(name.text), value(0));
            }
            scanner_.next();
        }
        if (isPunct('{')) {
            scanner_.next();
            // The selection is a flat list of names: a nested "{" is no name and is refused.
            // Repeated names are kept.
            while (!isPunct('}')) {
                Token name = scanner_.next();
                if (name.kind != Token::Name) fail("a selected field");
                op.selection.push_back(name.text);
            }
            scanner_.next();
        }
        punct('}');
        if (scanner_.next().kind != Token::End) fail("the end of the query");
        return op;
    }

private:
    [[noreturn]] void fail(const std::string& expected) {
        throw validationError("expected " + expected + " at line " + std::to_string(scanner_.line()));
    }

    bool isPunct(char c) {
        const Token& t = scanner_.peek();
        return t.kind == Token::Punct && t.text[0] == c;
    }

    void punct(char c) {
        Token t = scanner_.next();
        if (t.kind != Token::Punct || t.text[0] != c) fail(std::string("'") + c + "'");
    }

    nlohmann::ordered_json value(int depth) {
        // An argument's own value has depth 0 and each list or object adds one, so a value at
        // depth 32 passes and one at 33 is refused.
        if (depth > kMaxDepth) fail("less nesting");
        Token t = scanner_.next();
        switch (t.kind) {
        case Token::String: return t.text;
        case Token::Int: return t.intValue;
        case Token::Float: return t.floatValue;
        // Names other than the three literals end in fail, which does not return, so control
        // cannot run on into the next case.
        case Token::Name:
            if (t.text == "true") return true;
            if (t.text == "false") return false;
            if (t.text == "null") return nullptr;
            fail("a value");
        case Token::Punct:
            if (t.text == "[") {
                // A list that is never closed still ends the loop, because value refuses the end
                // of the text.
                auto list = nlohmann::ordered_json::array();
                while (!isPunct(']')) list.push_back(value(depth + 1));
                scanner_.next();
                return list;
            }
            if (t.text == "{") {
                auto object = nlohmann::ordered_json::object();
                std::unordered_set<std::string> seen;
                while (!isPunct('}')) {
                    Token key = scanner_.next();
                    if (key.kind != Token::Name) fail("a key");
                    if (!seen.insert(key.text).second) fail("each key once");
                    punct(':');
                    append(object, std::move(key.text), value(depth + 1));
                }
                scanner_.next();
                return object;
            }
            fail("a value");
        default: fail("a value");
        }
    }

    TextScanner scanner_;
};

} // namespace

Operation parseDocument(std::string_view text) {
    try {
        // Scanner errors are turned into the same error type that the parser raises, so callers
        // handle one kind.
        return DocumentParser(text).parse();
    } catch (const ScanError& e) {
        throw validationError(e.what());
    }
}

} // namespace molv::query_engine
