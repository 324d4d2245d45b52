/*
 * Reads the schema text into a Schema value in one pass. parseSchema runs a SchemaParser, which
 * pulls tokens from its TextScanner with line ends reported, picks a block by its keyword and adds
 * the finished datasource or model to the result. The parser does not back up; where it must
 * choose, it looks one token ahead. Malformed or unsupported text ends in a SchemaError, so a
 * caller gets a whole Schema or none. The lookups at the top serve the parser's duplicate checks
 * as well as the statement builder.
 */
#include "platform/query_engine/schema.h"

#include "platform/query_engine/text_scanner.h"

namespace molv::query_engine {

// The match is exact, case included, and nullptr means there is no such field. The pointer leads
// into the fields vector, so it holds only while that vector lives and does not grow.
const Field* Model::field(std::string_view fieldName) const {
    for (const auto& f : fields)
        if (f.name == fieldName) return &f;
    return nullptr;
}

// The first field marked as id wins. A parsed model has one, because parseModel refuses a model
// without it; the statement builder dereferences the result on that ground.
const Field* Model::idField() const {
    for (const auto& f : fields)
        if (f.id) return &f;
    return nullptr;
}

const Model* Schema::model(std::string_view modelName) const {
    for (const auto& m : models)
        if (m.name == modelName) return &m;
    return nullptr;
}

namespace {

// Recursive descent over one text. Each block parser starts after its keyword has been taken and
// consumes everything up to and including the closing brace, so that parse() next sees a keyword,
// a line end or the end of the text.
class SchemaParser {
public:
    explicit SchemaParser(std::string_view text) : scanner_(text, /*newlines=*/true) {}

    Schema parse() {
        Schema schema;
        bool haveDatasource = false;
        for (;;) {
            skipNewlines();
            Token t = scanner_.next();
            if (t.kind == Token::End) break;
            if (t.kind != Token::Name) fail("a block keyword");
            if (t.text == "datasource") {
                if (haveDatasource) throw SchemaError("schema: more than one datasource block");
                schema.datasource = parseDatasource();
                haveDatasource = true;
            } else if (t.text == "generator") {
                skipBlock();
            } else if (t.text == "model") {
                Model m = parseModel();
                // The check must come before the push_back: afterwards the model would find
                // itself.
                if (schema.model(m.name)) throw SchemaError("schema: model defined twice: " + m.name);
                schema.models.push_back(std::move(m));
            } else {
                throw SchemaError("schema: unknown block " + t.text);
            }
        }
        if (!haveDatasource) throw SchemaError("schema: no datasource block");
        return schema;
    }

private:
    [[noreturn]] void fail(const std::string& expected) {
        throw SchemaError("schema: expected " + expected + " at line " + std::to_string(scanner_.line()));
    }

    Token expect(Token::Kind kind, const char* what) {
        Token t = scanner_.next();
        if (t.kind != kind) fail(what);
        return t;
    }
    // The scanner delivers punctuation as texts of one character, so comparing the first one is
    // enough.
    void expectPunct(char c) {
        Token t = scanner_.next();
        if (t.kind != Token::Punct || t.text[0] != c) fail(std::string("'") + c + "'");
    }
    void skipNewlines() {
        while (scanner_.peek().kind == Token::Newline) scanner_.next();
    }

    // Stops at the first closing brace and does not count nested ones. A brace inside a quoted
    // text does not end the block, because the scanner delivers that text as a single String
    // token.
    void skipBlock() {
        expect(Token::Name, "a block name");
        expectPunct('{');
        for (;;) {
            Token t = scanner_.next();
            if (t.kind == Token::End) fail("'}'");
            if (t.kind == Token::Punct && t.text == "}") return;
        }
    }

    Datasource parseDatasource() {
        Datasource ds;
        ds.name = expect(Token::Name, "a datasource name").text;
        expectPunct('{');
        bool haveProvider = false, haveUrl = false;
        for (;;) {
            skipNewlines();
            Token key = scanner_.next();
            if (key.kind == Token::Punct && key.text == "}") break;
            if (key.kind != Token::Name) fail("a datasource member");
            expectPunct('=');
            if (key.text == "provider") {
                std::string p = expect(Token::String, "a provider text").text;
                if (p == "sqlite")
                    ds.provider = Provider::Sqlite;
                else if (p == "mysql")
                    ds.provider = Provider::Mysql;
                else
                    throw SchemaError("schema: unsupported provider " + p);
                haveProvider = true;
            } else if (key.text == "url") {
                Token v = scanner_.next();
                if (v.kind == Token::String) {
                    // Only the place of the URL is recorded here: a literal goes to url, while
                    // env("NAME") leaves NAME in urlEnv and the environment is not read.
                    ds.url = v.text;
                } else if (v.kind == Token::Name && v.text == "env") {
                    expectPunct('(');
                    ds.urlEnv = expect(Token::String, "an environment variable name").text;
                    expectPunct(')');
                } else {
                    fail("a url text or env(...)");
                }
                haveUrl = true;
            } else {
                skipValue();
            }
            endOfLine();
        }
        if (!haveProvider || !haveUrl) throw SchemaError("schema: datasource needs provider and url");
        return ds;
    }

    // Members that the engine does not use (such as relationMode) are passed over.
    void skipValue() {
        // Open brackets are counted so that a value may span lines. With "x = [a" on one line and
        // "b]" on the next, the depth is 1 at the first line end, which is passed over, and 0 at
        // the second, which stops the loop. The stopping token is only peeked at, because
        // endOfLine expects to find it.
        int depth = 0;
        for (;;) {
            // The reference is to the scanner's own peeked token, which next() moves from, so it
            // must not be used after that call.
            const Token& t = scanner_.peek();
            if (t.kind == Token::End) return;
            if (t.kind == Token::Newline && depth == 0) return;
            if (t.kind == Token::Punct && (t.text == "(" || t.text == "[")) ++depth;
            if (t.kind == Token::Punct && (t.text == ")" || t.text == "]")) --depth;
            if (t.kind == Token::Punct && t.text == "}" && depth == 0) return;
            scanner_.next();
        }
    }

    void endOfLine() {
        const Token& t = scanner_.peek();
        if (t.kind == Token::Newline) {
            scanner_.next();
            return;
        }
        // The brace is left in place for the block's loop, which needs it to finish. This lets the
        // last member share a line with the closing brace.
        if (t.kind == Token::Punct && t.text == "}") return;
        fail("end of line");
    }

    // Each field is read in a fixed order: name, type, an optional "?", then the attributes. The
    // type has to be known before the attributes, since parseAttribute checks a default against
    // it.
    Model parseModel() {
        Model m;
        m.name = expect(Token::Name, "a model name").text;
        expectPunct('{');
        for (;;) {
            skipNewlines();
            Token name = scanner_.next();
            if (name.kind == Token::Punct && name.text == "}") break;
            if (name.kind != Token::Name) fail("a field name");
            Field f;
            f.name = name.text;
            // The new field is not in m.fields yet, so a hit here is an earlier field of the same
            // name.
            if (m.field(f.name)) throw SchemaError("schema: field defined twice: " + m.name + "." + f.name);
            std::string type = expect(Token::Name, "a field type").text;
            if (type == "Int")
                f.type = ScalarType::Int;
            else if (type == "String")
                f.type = ScalarType::String;
            else
                throw SchemaError("schema: unsupported type " + type + " of " + m.name + "." + f.name);
            if (scanner_.peek().kind == Token::Punct && scanner_.peek().text == "?") {
                scanner_.next();
                f.optional = true;
            }
            while (scanner_.peek().kind == Token::Punct && scanner_.peek().text == "@") {
                scanner_.next();
                parseAttribute(f);
            }
            endOfLine();
            m.fields.push_back(std::move(f));
        }
        if (!m.idField()) throw SchemaError("schema: model " + m.name + " has no @id field");
        return m;
    }

    void parseAttribute(Field& f) {
        std::string attr = expect(Token::Name, "an attribute").text;
        if (attr == "id") {
            f.id = true;
        } else if (attr == "unique") {
            f.unique = true;
        } else if (attr == "default") {
            expectPunct('(');
            // Three forms are accepted: autoincrement(), an integer on an Int field and a text on
            // a String field. "@default(5)" on an Int stores 5, while on a String it fails.
            // Autoincrement sets only its flag and leaves defaultValue empty, which is how insert
            // knows to let the database supply the number.
            Token v = scanner_.next();
            if (v.kind == Token::Name && v.text == "autoincrement") {
                expectPunct('(');
                expectPunct(')');
                f.autoincrement = true;
            } else if (v.kind == Token::Int && f.type == ScalarType::Int) {
                f.defaultValue = v.intValue;
            } else if (v.kind == Token::String && f.type == ScalarType::String) {
                f.defaultValue = v.text;
            } else {
                fail("a default of the field's type");
            }
            expectPunct(')');
        } else {
            throw SchemaError("schema: unsupported attribute @" + attr);
        }
    }

    TextScanner scanner_;
};

} // namespace

// Scanner errors are rethrown as SchemaError, so that a caller has one type to catch for a bad
// schema, whichever layer found the fault.
Schema parseSchema(std::string_view text) {
    try {
        return SchemaParser(text).parse();
    } catch (const ScanError& e) {
        throw SchemaError(std::string("schema: ") + e.what());
    }
}

} // namespace molv::query_engine
