// The query texts that the client posts: "query {field(args) {selection}}" or "mutation {...}",
// argument values as names, texts, numbers, flags, null, lists and nested objects.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace molv::query_engine {

struct Operation {
    bool mutation = false;
    std::string field;
    // The arguments in their order, values as JSON (objects keep their key order).
    nlohmann::ordered_json args = nlohmann::ordered_json::object();
    std::vector<std::string> selection;
};

// Throws EngineError (a validation error) for a text that does not parse.
Operation parseDocument(std::string_view text);

} // namespace molv::query_engine
