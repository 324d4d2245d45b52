// The merged model configuration of the "*.dll" documents, indexed by model name: loading checks
// every document and finds its entries without building them, and keeps where they are, not their
// text; an entry is read from its document again and parsed when first asked for.
#pragma once
#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace molv {

class ModelDocuments {
public:
    // The merge of the "*.dll" files directly in `folder`, in file-name order. No folder: the empty
    // object; no document: {"ModelList": []}. Throws ConfigDocumentError (naming the file) for the
    // first document that cannot be read, so a merge that loads is one that every reader can use.
    static ModelDocuments load(const QString& folder);
    // Throws ConfigDocumentError (naming `name`) unless `body`, the bytes of a "*.dll" document, is
    // one that load() reads and that holds a model whose ModelName is a text: checked before a
    // downloaded document replaces its file.
    static void check(const QString& name, const QByteArray& body);
    // A merged configuration already in memory (the empty one after a failed load, tests).
    static ModelDocuments fromMerged(nlohmann::ordered_json merged);

    // The entries of the merged ModelList, in merge order.
    std::size_t size() const { return entries_.size(); }
    // The ModelName member of entry `index` (nullptr when it has none).
    const nlohmann::ordered_json* modelName(std::size_t index) const;
    const nlohmann::ordered_json& entry(std::size_t index) const;
    // The first entry whose ModelName is the text `model` exactly (case included), or nullptr.
    const nlohmann::ordered_json* find(const std::string& model) const;
    // Every such entry, in merge order; only these are parsed.
    std::vector<nlohmann::ordered_json> entriesNamed(const std::string& model) const;
    // The same entries where they are kept (while this object lives): for a reader of a part.
    std::vector<const nlohmann::ordered_json*> entriesNamedInPlace(const std::string& model) const;
    // The whole merged configuration (every entry parsed).
    const nlohmann::ordered_json& merged() const;

    // One located entry: where its text lies in its document, and what was read of its ModelName.
    struct Entry {
        std::size_t document = 0;
        std::size_t begin = 0;
        std::size_t end = 0;
        std::optional<nlohmann::ordered_json> name; // a scalar ModelName
        bool nameIsStructured = false; // an object or list: read from the parsed entry
        mutable std::optional<nlohmann::ordered_json> parsed;
    };

private:
    ModelDocuments() = default;

    // One loaded document, in merge order: its file and the hash of the text its entries were found in.
    struct Document {
        QString path;
        std::size_t hash = 0;
        QByteArray text; // kept only for one in a Base64 form that the plain decoder does not read
    };
    // The decoded text of document `index`; null when its file no longer holds the text it was loaded from.
    QByteArray documentText(std::size_t index) const;

    bool folderMissing_ = false;
    std::vector<Document> documents_;
    std::vector<Entry> entries_;
    mutable std::optional<nlohmann::ordered_json> merged_;
};

} // namespace molv
