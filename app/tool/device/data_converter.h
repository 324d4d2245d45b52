// Reads the model configuration documents in "configAll" beside the program into one merged model
// configuration, and caches it. The documents are local files, so these calls are synchronous.
#pragma once
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

namespace molv {

// A document that is not Base64, not UTF-8, not JSON or not a JSON object (or whose `ModelList`
// holds something other than objects). The message names the file.
class ConfigDocumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DataConverter {
public:
    static DataConverter& instance();

    // The cached merged configuration; the first call loads it. Throws ConfigDocumentError.
    nlohmann::ordered_json jsonData();
    // Loads the documents again and replaces the cache. On ConfigDocumentError the cache keeps
    // what it held.
    nlohmann::ordered_json jsonDataRestart();
    // Merges the documents of "configAll" beside the program (made when missing).
    static nlohmann::ordered_json getJsonData();
    // The merge of the "*.dll" files directly in `folder`, taken in file-name order (code-unit
    // order, so the result does not depend on how the file system lists them). No folder: the
    // empty object; no document: {"ModelList": []}. The first error fails the whole merge.
    static nlohmann::ordered_json processDllFiles(const QString& folder);

    // Puts a configuration in the cache (start-up keeps the empty one after a failed load, so that
    // every reader sees the configuration in use).
    void setCache(nlohmann::ordered_json merged);
    const std::optional<nlohmann::ordered_json>& cache() const { return cache_; }
    void resetForTests() { cache_.reset(); }

private:
    DataConverter() = default;
    std::optional<nlohmann::ordered_json> cache_;
};

} // namespace molv
