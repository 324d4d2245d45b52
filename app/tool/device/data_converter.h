// Reads the model configuration documents in "configAll" beside the program into one merged model
// configuration, and caches it. The documents are local files, so these calls are synchronous.
#pragma once
#include <QCoroTask>
#include <QFuture>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

class QObject;

namespace molv {

// A document that is not Base64, not UTF-8, not JSON or not a JSON object (or whose `ModelList`
// holds something other than objects). The message names the file.
class ConfigDocumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ModelDocuments;

class DataConverter {
public:
    static DataConverter& instance();

    // The cached documents, indexed by model name (an entry is parsed when first asked for); the
    // first call loads them. Throws ConfigDocumentError.
    std::shared_ptr<const ModelDocuments> models();
    // Start-up: loads the documents beside the program on a worker. The next models() takes that
    // load, waiting for it when it is not done yet; `loaded` runs on `context`'s thread once it is.
    void preload(QObject* context, std::function<void()> loaded);
    // As models(), but a caller that comes while the start-up load runs waits for it in the event
    // loop rather than holding its thread. Throws ConfigDocumentError.
    QCoro::Task<std::shared_ptr<const ModelDocuments>> modelsWhenLoaded();
    // Loads the documents again and replaces the cache. On ConfigDocumentError the cache keeps
    // what it held.
    std::shared_ptr<const ModelDocuments> modelsRestart();

    // The whole merged configuration of models() and modelsRestart().
    nlohmann::ordered_json jsonData();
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
    // The cached documents, or nullptr before the first load.
    const std::shared_ptr<const ModelDocuments>& cache() const { return cache_; }
    void resetForTests() {
        cache_.reset();
        pending_.reset();
    }

private:
    DataConverter() = default;
    struct Loaded {
        std::shared_ptr<const ModelDocuments> documents;
        std::exception_ptr error;
    };
    std::shared_ptr<const ModelDocuments> cache_;
    std::optional<QFuture<Loaded>> pending_;
};

} // namespace molv
