// The failure that a request answers: a Prisma-style error code with a message that never holds a
// value, a URL or a password.
#pragma once
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace molv::query_engine {

class EngineError : public std::runtime_error {
public:
    EngineError(std::string code, const std::string& message,
                nlohmann::ordered_json meta = nlohmann::ordered_json::object())
        : std::runtime_error(message), code_(std::move(code)), meta_(std::move(meta)) {}
    // Empty for failures that have no user-facing code.
    const std::string& code() const { return code_; }
    const nlohmann::ordered_json& meta() const { return meta_; }

private:
    std::string code_;
    nlohmann::ordered_json meta_;
};

// A query text or argument that does not fit the schema.
inline EngineError validationError(const std::string& message) {
    return EngineError("P2009", "Failed to validate the query: " + message);
}

// The reply body that carries one error.
nlohmann::ordered_json errorBody(const EngineError& error);

} // namespace molv::query_engine
