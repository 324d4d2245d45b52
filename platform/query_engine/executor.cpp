/*
 * Turns one parsed operation into SQL, runs it on a connection opened on demand and shapes the
 * outcome into the reply's JSON. run() splits the field name into verb and model, has the SQL
 * builder write the statement, then goes through ensureOpen(), execute() and, where rows come
 * back, readRows(); runRaw() takes the caller's own SQL instead. Arguments are checked and the
 * first statement is built before ensureOpen(), so a malformed request fails without touching the
 * database. Driver errors caught in execute() and control() pass through translate(), which also
 * drops a MySQL connection reported as lost. The methods share db_, inTransaction_ and lastUsed_
 * without locking.
 */
#include "platform/query_engine/executor.h"

#include "platform/query_engine/engine_error.h"
#include "platform/query_engine/event_log.h"
#include "platform/query_engine/mysql_connection.h"
#include "platform/query_engine/raw_statement.h"
#include "platform/query_engine/sqlite_connection.h"

#include <charconv>
#include <cmath>
#include <regex>

namespace molv::query_engine {

using json = nlohmann::ordered_json;

namespace {

// Reads a raw call's parameters from their JSON text. Only a flat list of values can be bound, so
// of an object or an inner list nothing is kept and the text is only read through (to tell which
// rule it breaks): time linear in its size, however many members an object has.
class ParameterText final : public nlohmann::json_sax<json> {
public:
    bool list = false; // the text is a list
    bool structured = false; // the list holds an object or a list
    // Filled in the order of the text, since runRaw() binds the values by position.
    std::vector<json> values;

    bool null() override { return value(nullptr); }
    bool boolean(bool v) override { return value(v); }
    bool number_integer(number_integer_t v) override { return value(v); }
    bool number_unsigned(number_unsigned_t v) override { return value(v); }
    bool number_float(number_float_t v, const string_t&) override { return value(v); }
    bool string(string_t& v) override { return value(std::move(v)); }
    // JSON text holds no binary values; the base class merely demands the callback.
    bool binary(binary_t&) override { return value(nullptr); }
    bool start_object(std::size_t) override { return open(false); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(true); }
    bool end_array() override { return close(); }
    // Returning false makes sax_parse() return false, which runRaw() turns into a validation
    // error.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    template <typename T>
    bool value(T&& v) {
        // Only values directly inside the outermost list count. Of [1,[2],3] the 1 and 3 are kept,
        // while the 2 arrives at depth 2 and is dropped. The 1 of {"a":1} arrives at depth 1 too,
        // but there list is false.
        if (depth_ == 1 && list) values.emplace_back(std::forward<T>(v));
        return true;
    }
    bool open(bool isList) {
        if (depth_ == 0) list = isList;
        // Testing depth 1 is enough: anything nested deeper sits inside a container that was
        // already noticed here.
        if (depth_ == 1) structured = true;
        ++depth_;
        return true;
    }
    bool close() {
        --depth_;
        return true;
    }
    // The number of objects and lists open at this point of the text; 0 is outside the outermost
    // one.
    std::size_t depth_ = 0;
};

bool startsWith(const std::string& s, const std::string& prefix) {
    // compare() clamps the length to what s has, so an s shorter than the prefix is simply
    // unequal.
    return s.compare(0, prefix.size(), prefix) == 0;
}

// Refuses an argument the verb does not use instead of ignoring it, so a misspelt "where" stops
// the call rather than passing for a missing one.
void allowArguments(const Operation& op, std::initializer_list<const char*> allowed) {
    for (const auto& [name, value] : op.args.items()) {
        bool ok = false;
        for (const char* a : allowed) ok = ok || name == a;
        if (!ok) throw validationError("unknown argument " + name + " of " + op.field);
    }
}

const json& requireArgument(const Operation& op, const char* name) {
    if (!op.args.contains(name))
        throw validationError("the argument " + std::string(name) + " of " + op.field + " is missing");
    // The const operator[] must not be given a missing key, so the check above has to come first.
    // The reference points into op.args and lives no longer than op.
    return op.args[name];
}

// A missing argument and an explicit null both come out as JSON null, so the callers cannot tell
// them apart.
json argumentOr(const Operation& op, const char* name) {
    return op.args.contains(name) ? op.args[name] : json();
}

// MySQL errors that quote the offending value; their quoted parts are masked before they reach a reply.
bool echoesValue(int nativeCode) {
    switch (nativeCode) {
    case 1062:
    case 1264:
    case 1265:
    case 1292:
    case 1366:
    case 1367:
    case 1411: return true;
    default: return false;
    }
}

// Key names are masked along with values: "Duplicate entry 'x' for key 'k'" becomes "Duplicate
// entry '?' for key '?'". Whatever needs the key name, as uniqueFields() does, must therefore read
// the unmasked text.
std::string maskQuoted(const std::string& text) {
    static const std::regex quoted("'[^']*'");
    return std::regex_replace(text, quoted, "'?'");
}

// The production values of the MySQL session's time limits. A stalled server fails a request after
// the read limit, below the time that the store client waits for an answer, so the client learns why.
constexpr int kConnectMs = 5000;
constexpr int kReadMs = 20000;
constexpr int kWriteMs = 20000;
// A connection idle for longer is checked before its next request.
constexpr int kIdleCheckMs = 1000;

// Whole seconds, at least one: the client library counts in seconds.
unsigned seconds(int ms) {
    // Rounds up: 1500 gives (1500 + 999) / 1000 = 2, and 0 gives 0, which is lifted to 1.
    return unsigned(std::max(1, (ms + 999) / 1000));
}

// An Int column's value. SQLite keeps a REAL where integer arithmetic overflowed, and a raw statement
// may have stored one; only a whole number that an integer holds exactly is answered as one.
std::int64_t integerOf(const DbValue& v, const Model& model, const Field& f) {
    if (const double* real = std::get_if<double>(&v)) {
        const double d = *real;
        constexpr double kLimit = 9223372036854775808.0; // 2^63: a REAL this large came from an overflow
        // Converting a double outside the integer's range is undefined in C++, so these are
        // refused before the cast below. At 2^63 and beyond every finite double is whole. NaN
        // equals nothing, fails both tests and ends at the P2023 error.
        if (std::isinf(d) || (std::trunc(d) == d && (d >= kLimit || d <= -kLimit)))
            throw EngineError("P2020", "Value out of range for the type: " + model.name + "." + f.name +
                                           " does not fit a 64-bit integer.");
        // 3.0 is answered as 3; 3.5 falls through to the P2023 error.
        if (std::trunc(d) == d) return std::int64_t(d);
    } else if (const std::int64_t* n = std::get_if<std::int64_t>(&v)) {
        return *n;
    } else if (const std::string* text = std::get_if<std::string>(&v)) {
        std::int64_t n = 0;
        const char* end = text->data() + text->size();
        auto [rest, error] = std::from_chars(text->data(), end, n);
        // The number must take up the whole text: "42" passes, "42abc" stops before the end, and a
        // number too large for 64 bits sets the error. from_chars() accepts neither leading spaces
        // nor a plus sign.
        if (error == std::errc() && rest == end && !text->empty()) return n;
    }
    throw EngineError("P2023", "Inconsistent column data: " + model.name + "." + f.name + " is not an integer.");
}

// Finds the fields of a unique violation by searching the driver's message, as no structured list
// comes with the error. "UNIQUE constraint failed: User.email" on model User names email, provided
// the schema marks it unique or as the id. Several hits are joined with commas; no hit, or no
// model, gives "(unknown)".
std::string uniqueFields(const Model* model, const std::string& driverText) {
    if (!model) return "(unknown)";
    std::string fields;
    for (const Field& f : model->fields) {
        if (!f.unique && !f.id) continue;
        // The three spellings looked for are Model.field, a key name ending in _field_key, and
        // PRIMARY, which names no column and so stands for the id field.
        bool named = driverText.find(model->name + "." + f.name) != std::string::npos ||
                     driverText.find("_" + f.name + "_key") != std::string::npos ||
                     (f.id && driverText.find("PRIMARY") != std::string::npos);
        if (!named) continue;
        fields += fields.empty() ? "" : ", ";
        fields += "`" + f.name + "`";
    }
    return fields.empty() ? "(unknown)" : "(" + fields + ")";
}

} // namespace

// Opens no connection; ensureOpen() does that at the first need. sql_ reads the provider from the
// member schema_, because the parameter has been moved from by then, and this relies on schema_
// being declared before sql_.
Executor::Executor(Schema schema, std::optional<DatasourceUrl> url, Options options)
    : schema_(std::move(schema)), url_(std::move(url)), options_(std::move(options)),
      sql_(schema_.datasource.provider) {}

Executor::~Executor() {
    close();
}

// The flag is cleared together with the connection, because a transaction cannot outlive its
// session. A later commit() then reports that the transaction has ended, and the next request
// opens a new connection. Calling this twice does no harm.
void Executor::close() {
    db_.reset();
    inTransaction_ = false;
}

void Executor::begin() {
    if (inTransaction_) throw EngineError("P2028", "Transaction API error: a transaction is already open.");
    ensureOpen();
    if (schema_.datasource.provider == Provider::Mysql) {
        // Without SESSION or GLOBAL this applies to the next transaction alone, so it has to come
        // before START TRANSACTION; later transactions fall back to the session's own level.
        control("SET TRANSACTION ISOLATION LEVEL READ COMMITTED");
        control("START TRANSACTION");
    } else {
        control("BEGIN IMMEDIATE");
    }
    // Set only once the database has accepted the start. If control() throws, the flag stays false
    // and later operations are not taken for steps of a transaction.
    inTransaction_ = true;
}

void Executor::commit() {
    if (!inTransaction_ || !db_) throw EngineError("P2028", "Transaction API error: the transaction has ended.");
    try {
        control("COMMIT");
    } catch (...) {
        // If the failure was a lost connection, translate() has already closed it and rollback()
        // has nothing left to send. The client gets the error of the COMMIT either way.
        rollback();
        throw;
    }
    inTransaction_ = false;
}

void Executor::rollback() {
    if (inTransaction_ && db_) {
        try {
            // Sent directly and not through control(), which would throw a translated error out of
            // a method that promises not to throw.
            db_->run("ROLLBACK");
        } catch (const DbError&) {
            // Nothing of it stays: the server ends a transaction whose session ends.
            close();
        }
    }
    inTransaction_ = false;
}

// Needs an open db_, which ensureOpen() tests first. Skipping the check after a short pause spares
// requests in quick succession the extra wait.
bool Executor::lostWhileIdle() {
    if (schema_.datasource.provider != Provider::Mysql) return false;
    if (Clock::now() - lastUsed_ < std::chrono::milliseconds(options_.timeoutMs("mysqlIdleCheck", kIdleCheckMs)))
        return false;
    // A server ends sessions without telling (a restart, its wait_timeout, KILL). The check comes
    // before the request, so a request is never sent twice.
    if (db_->alive()) return false;
    event_log::write("WARN", "The database connection was lost while idle: connecting again");
    return true;
}

void Executor::ensureOpen() {
    // An open transaction lives on its connection: a new one would run the rest outside it.
    if (db_ && (inTransaction_ || !lostWhileIdle())) return;
    close();
    if (!url_) throw EngineError("P1013", "The provided database string is invalid.");
    const bool mysql = url_->kind == DatasourceUrl::Mysql;
    // The provider chose the SQL dialect when the executor was built, so an address of the other
    // kind would receive statements written for the wrong database.
    if (mysql != (schema_.datasource.provider == Provider::Mysql))
        throw EngineError("P1013", "The provided database string is invalid: it does not match the provider.");
    try {
        if (mysql) {
            db_ = openMysql(*url_, MysqlLimits{seconds(options_.timeoutMs("mysqlConnect", kConnectMs)),
                                               seconds(options_.timeoutMs("mysqlRead", kReadMs)),
                                               seconds(options_.timeoutMs("mysqlWrite", kWriteMs))});
        } else {
            db_ = openSqlite(url_->path, 5000);
        }
    } catch (const DbError& error) {
        // Number 0 matches no case in translate(), so the error is answered here with its own
        // text.
        if (mysql && error.number() == 0)
            throw EngineError("P1001", "Can't reach database server: " + std::string(error.what()) + ".");
        EngineError e = translate(error, nullptr, false);
        close();
        // Only connection codes (P1...) pass unchanged. Any other failure to open, which
        // translate() would describe as a query error, is replaced by a general connection error.
        if (e.code().rfind("P1", 0) == 0) throw e;
        throw EngineError(mysql ? "P1001" : "P1003",
                          mysql ? "Can't reach database server." : "Database file cannot be opened.");
    }
}

// Returns the error for the caller to throw. The order of the tests matters: lost connections come
// first, for raw calls too; then unique violations of the engine's own statements; then everything
// raw as P2010 with the driver's code; and last the remaining known cases.
EngineError Executor::translate(const DbError& error, const Model* model, bool raw, Clock::duration waited) {
    const std::string text = error.what();
    const int native = error.number();
    const bool mysql = schema_.datasource.provider == Provider::Mysql;
    if (mysql) {
        switch (native) {
        case 1044:
        case 1045:
            return EngineError(
                "P1000",
                "Authentication failed against database server, the provided database credentials are not valid.");
        case 1049: return EngineError("P1003", "Database does not exist on the database server.");
        case 2002:
        case 2003:
        case 2005:
        case 2006:
        case 2013: {
            // Drops the dead connection and clears inTransaction_, so the next request connects
            // anew. updateOne sees the empty db_ and skips its rollback.
            close();
            // The client library reports a read or write limit that ran out as a lost connection.
            const int limitMs =
                std::min(options_.timeoutMs("mysqlRead", kReadMs), options_.timeoutMs("mysqlWrite", kWriteMs));
            // Either limit may have run out, so the smaller one decides. With both at 20000 ms, a
            // loss after 3 s is answered as P1001 and one after 20 s or more as P1008.
            if (waited >= std::chrono::milliseconds(limitMs))
                return EngineError("P1008", "Operations timed out after " + std::to_string(seconds(limitMs)) +
                                                " s: the database server did not answer.");
            return EngineError("P1001", "Can't reach database server.");
        }
        default: break;
        }
    }
    // MySQL errors are told apart by number, SQLite's by the wording of the message.
    const bool unique = mysql ? native == 1062 : text.find("UNIQUE constraint failed") != std::string::npos;
    if (unique && !raw) {
        std::string fields = uniqueFields(model, text);
        return EngineError("P2002", "Unique constraint failed on the fields: " + fields, json{{"target", fields}});
    }
    // Masked only now, because uniqueFields() above needs the key name that masking would remove.
    std::string shown = mysql && echoesValue(native) ? maskQuoted(text) : text;
    if (raw) {
        return EngineError("P2010", "Raw query failed. Code: `" + error.code() + "`. Message: `" + shown + "`",
                           json{{"code", error.code()}});
    }
    if (mysql ? native == 1048 : text.find("NOT NULL constraint failed") != std::string::npos)
        return EngineError("P2011", "Null constraint violation.");
    if (mysql && native == 1264) return EngineError("P2020", "Value out of range for the type. " + shown);
    if (mysql && native == 1406)
        return EngineError("P2000", "The provided value for the column is too long for the column's type.");
    // The engine code stays empty when no case matched; the driver's code is carried in the
    // message.
    return EngineError("", "Database error. Code: `" + error.code() + "`. Message: `" + shown + "`");
}

// Expects an open db_, so ensureOpen() must have run. The caller reads what it needs and then ends
// the statement, through readRows(), a Finished guard or finish(), before it runs the next one.
std::shared_ptr<DbStatement> Executor::execute(const Statement& statement, const Model* model, bool raw) {
    // MySQL prepares on the server, so the wait for an answer starts before the statement is had.
    const Clock::time_point started = Clock::now();
    try {
        // Raw statements (the migrations' DDL) run once; the operations' texts come again and again.
        std::shared_ptr<DbStatement> s = raw ? db_->prepare(statement.sql) : db_->prepared(statement.sql);
        s->execute(statement.binds);
        return s;
    } catch (const DbError& e) {
        throw translate(e, model, raw, Clock::now() - started);
    }
}

// Failures are timed and translated as in execute(), so a lost connection is closed here as well;
// code that rolls back afterwards must test db_ first.
void Executor::control(const std::string& sql) {
    const Clock::time_point started = Clock::now();
    try {
        db_->run(sql);
    } catch (const DbError& e) {
        throw translate(e, nullptr, false, Clock::now() - started);
    }
}

// Pairs result column i with columns[i], so the statement must select exactly these columns in
// this order. Int fields become JSON numbers; every other type is answered as text, whatever form
// the database stored it in.
json Executor::readRow(const DbStatement& rows, const Model& model, const Columns& columns) const {
    json row = json::object();
    for (int i = 0; i < int(columns.size()); ++i) {
        const Field& f = *columns[size_t(i)];
        const DbValue v = rows.value(i);
        // NULL is handled before the type is looked at, because integerOf() would refuse it as
        // inconsistent data.
        if (std::holds_alternative<std::monostate>(v)) {
            row[f.name] = nullptr;
        } else if (f.type == ScalarType::Int) {
            row[f.name] = integerOf(v, model, f);
        } else if (const std::string* text = std::get_if<std::string>(&v)) {
            row[f.name] = *text;
        } else if (const std::int64_t* n = std::get_if<std::int64_t>(&v)) {
            row[f.name] = std::to_string(*n);
        } else {
            char text[32];
            // to_chars() writes the shortest text that reads back as the same double, such as 0.1,
            // regardless of locale. That takes at most 24 characters, so the buffer cannot run
            // out.
            auto end = std::to_chars(text, text + sizeof text, std::get<double>(v)).ptr;
            row[f.name] = std::string(text, end);
        }
    }
    return row;
}

json Executor::readRows(DbStatement& rows, const Model& model, const Columns& columns, bool firstOnly) const {
    // Guards the whole read, so leaving early, by the break below or by an error from readRow(),
    // goes through it too.
    Finished done(rows);
    json result = json::array();
    while (rows.next()) {
        result.push_back(readRow(rows, model, columns));
        if (firstOnly) break;
    }
    return result;
}

// An empty selection means all fields in schema order. The result holds pointers into the model's
// fields and is valid only while the schema stays in place. A name given twice is selected twice
// but fills one key of the row.
Columns Executor::selection(const Model& model, const Operation& op) const {
    Columns columns;
    if (op.selection.empty()) {
        for (const Field& f : model.fields) columns.push_back(&f);
        return columns;
    }
    for (const std::string& name : op.selection) {
        const Field* f = model.field(name);
        if (!f) throw validationError("unknown field " + name + " of " + model.name);
        columns.push_back(f);
    }
    return columns;
}

json Executor::run(const Operation& op) {
    // Its destructor notes the time on every way out, errors and raw calls included, which
    // lostWhileIdle() later measures from.
    struct Touch {
        Clock::time_point& at;
        ~Touch() { at = Clock::now(); }
    } touch{lastUsed_};
    if (op.field == "executeRaw") return runRaw(op);
    static const char* const kVerbs[] = {"findMany", "findFirst", "createOne", "updateOne", "deleteMany"};
    std::string verb;
    // No verb is a prefix of another, so at most one matches. "findManyUser" gives the verb
    // findMany and leaves "User" as the model's name.
    for (const char* v : kVerbs)
        if (startsWith(op.field, v)) verb = v;
    const Model* model = verb.empty() ? nullptr : schema_.model(op.field.substr(verb.size()));
    if (!model) throw validationError("unknown operation " + op.field);
    const bool write = verb != "findMany" && verb != "findFirst";
    if (write && !op.mutation) throw validationError(op.field + " must be sent as a mutation");

    json result;
    if (verb == "findMany" || verb == "findFirst") {
        allowArguments(op, {"where"});
        Columns columns = selection(*model, op);
        Statement s = sql_.select(*model, columns, argumentOr(op, "where"), verb == "findFirst");
        ensureOpen();
        // The temporary pointer from execute() lives to the end of this expression, so the
        // statement outlasts the reading. findMany then answers a list, possibly empty; findFirst
        // answers the single row or null.
        json rows = readRows(*execute(s, model, false), *model, columns, verb == "findFirst");
        if (verb == "findMany")
            result = std::move(rows);
        else
            result = rows.empty() ? json() : rows[0];
    } else if (verb == "createOne") {
        allowArguments(op, {"data"});
        Columns columns = selection(*model, op);
        const json data = op.args.contains("data") ? op.args["data"] : json::object();
        Statement s = sql_.insert(*model, data);
        ensureOpen();
        std::shared_ptr<DbStatement> inserted = execute(s, model, false);
        // Read before finish() and before the SELECT below, while the INSERT is still the latest
        // statement.
        const std::int64_t insertId = inserted->lastInsertId();
        inserted->finish();
        const Field* id = model->idField();
        // An id given in the data wins: {"id":7} reads back row 7. With no id, or a null one, the
        // number the database assigned is used.
        json idValue = data.contains(id->name) && !data[id->name].is_null() ? data[id->name] : json(insertId);
        json rows = readRows(*execute(sql_.selectById(*model, columns, idValue), model, false), *model, columns, true);
        if (rows.empty()) throw EngineError("P2025", "The record that was created could not be read back.");
        result = rows[0];
    } else if (verb == "updateOne") {
        allowArguments(op, {"data", "where"});
        Columns columns = selection(*model, op);
        Statement find = sql_.selectIdByUnique(*model, requireArgument(op, "where"));
        const json& data = requireArgument(op, "data");
        // Checks the data before anything runs, so that a bad update changes nothing.
        sql_.update(*model, data, json(0));
        ensureOpen();
        const bool mysql = schema_.datasource.provider == Provider::Mysql;
        // Inside the client's transaction the update is one step of it.
        const bool own = !inTransaction_;
        // Stands outside the try block: if the start fails there is no transaction to roll back.
        if (own) control(mysql ? "START TRANSACTION" : "BEGIN");
        try {
            json idValue;
            {
                std::shared_ptr<DbStatement> found = execute(find, model, false);
                // The inner block ends the search before the UPDATE runs on the same connection.
                Finished done(*found);
                if (!found->next())
                    throw EngineError("P2025",
                                      "An operation failed because it depends on one or more records that were "
                                      "required but not found. Record to update not found.",
                                      json{{"cause", "Record to update not found."}});
                idValue = integerOf(found->value(0), *model, *model->idField());
            }
            // The builder may give no statement; the record is then only read back.
            if (auto s = sql_.update(*model, data, idValue)) execute(*s, model, false)->finish();
            json rows =
                readRows(*execute(sql_.selectById(*model, columns, idValue), model, false), *model, columns, true);
            if (rows.empty()) throw EngineError("P2025", "Record to update not found.");
            // The row was read before the commit, so the reply shows the record as this
            // transaction left it.
            if (own) control("COMMIT");
            result = rows[0];
        } catch (...) {
            // A connection that was lost has ended its transaction with it.
            if (own && db_) {
                try {
                    db_->run("ROLLBACK");
                } catch (const DbError&) {
                }
            }
            throw;
        }
    } else { // deleteMany
        allowArguments(op, {"where"});
        for (const std::string& name : op.selection)
            if (name != "count") throw validationError("deleteMany selects count only");
        Statement s = sql_.deleteWhere(*model, argumentOr(op, "where"));
        ensureOpen();
        std::shared_ptr<DbStatement> deleted = execute(s, model, false);
        // The count is taken before finish() ends the statement.
        result = json{{"count", deleted->changes()}};
        deleted->finish();
    }
    return json{{op.field, result}};
}

json Executor::runRaw(const Operation& op) {
    if (!options_.rawQueries)
        throw EngineError("P2010", "Raw queries are not enabled (start the engine with --enable-raw-queries).");
    if (!op.mutation) throw validationError("executeRaw must be sent as a mutation");
    allowArguments(op, {"query", "parameters"});
    const json& text = requireArgument(op, "query");
    if (!text.is_string()) throw validationError("query must be a text");
    std::vector<json> parameters;
    bool structured = false; // a parameter that is an object or a list
    if (op.args.contains("parameters")) {
        const json& p = op.args["parameters"];
        if (p.is_string()) {
            ParameterText read;
            // Parameters may come as JSON text or, in the other branch, as a list already parsed;
            // both fill the same two variables.
            if (!json::sax_parse(p.get_ref<const std::string&>(), &read))
                throw validationError("parameters must be the JSON text of a list");
            if (!read.list) throw validationError("parameters must be a list");
            structured = read.structured;
            parameters = std::move(read.values);
        } else {
            if (!p.is_array()) throw validationError("parameters must be a list");
            for (const json& v : p) {
                structured = structured || v.is_structured();
                parameters.push_back(v);
            }
        }
    }
    Statement s;
    s.sql = text.get<std::string>();
    if (!isSingleStatement(s.sql, schema_.datasource.provider))
        throw EngineError("P2010", "Raw query failed: a raw call takes one statement.");
    // Checked only after the statement itself, so a call that breaks both rules gets the same
    // error in either form of its parameters.
    if (structured) throw validationError("a parameter must be a text, a number, a flag or null");
    for (json& v : parameters) s.binds.push_back(std::move(v));
    ensureOpen();
    // Without a model and with raw set, database errors other than a lost connection or failed
    // login come back as P2010. Only the count of changes is answered; rows are not read.
    std::shared_ptr<DbStatement> statement = execute(s, nullptr, true);
    const std::int64_t count = statement->changes();
    statement->finish();
    return json{{"executeRaw", count}};
}

} // namespace molv::query_engine
