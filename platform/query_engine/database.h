// One connection to the store's database as the executor uses it: statements prepared on first use
// and kept for the connection's life, values bound and read back in the few kinds the schema knows.
#pragma once
#include <nlohmann/json.hpp>

#include <cstdint>
#include <list>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace molv::query_engine {

// A column's value as the database holds it.
using DbValue = std::variant<std::monostate, std::int64_t, double, std::string>;

// A failure reported by the database or its client library.
class DbError : public std::runtime_error {
public:
    // number is the database's own error number (0 where it has none); text its message.
    DbError(int number, const std::string& text) : std::runtime_error(text), number_(number) {}
    int number() const { return number_; }
    // The error number as the replies show it; empty where the database gave none.
    std::string code() const { return number_ ? std::to_string(number_) : std::string(); }

private:
    int number_;
};

class DbStatement {
public:
    virtual ~DbStatement() = default;
    // Binds the values in order and runs the statement; the first row, if any, is then ready for next().
    virtual void execute(const std::vector<nlohmann::ordered_json>& binds) = 0;
    // Moves to the next row of the result; false past its end.
    virtual bool next() = 0;
    virtual DbValue value(int column) const = 0;
    // The rows that this execution changed: none for a statement that changed nothing, whatever
    // the ones before it did.
    virtual std::int64_t changes() const = 0;
    virtual std::int64_t lastInsertId() const = 0;
    // Lets go of the result, so that no lock or unread row outlives the request.
    virtual void finish() = 0;
};

class DbConnection {
public:
    virtual ~DbConnection() = default;

    // The statement for a text, prepared on its first use on this connection.
    std::shared_ptr<DbStatement> prepared(const std::string& sql);
    // A statement that is not kept (raw statements run once).
    virtual std::shared_ptr<DbStatement> prepare(const std::string& sql) = 0;
    // Runs a statement without values or rows (transaction control).
    virtual void run(const std::string& sql) = 0;
    // False when the server has ended the session.
    virtual bool alive() = 0;

private:
    // Texts differ by selection and by the length of "in" lists, so the kept ones are bounded.
    static constexpr std::size_t kKept = 64;
    std::list<std::string> recent_;
    struct Kept {
        std::shared_ptr<DbStatement> statement;
        std::list<std::string>::iterator age;
    };
    std::unordered_map<std::string, Kept> kept_;
};

// Ends a statement's result when the scope ends, however it ends.
class Finished {
public:
    explicit Finished(DbStatement& statement) : statement_(statement) {}
    ~Finished() { statement_.finish(); }
    Finished(const Finished&) = delete;
    Finished& operator=(const Finished&) = delete;

private:
    DbStatement& statement_;
};

} // namespace molv::query_engine
