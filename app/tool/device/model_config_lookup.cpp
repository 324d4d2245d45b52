/*
 * Holds the one installed lookup, with an empty fallback, and supplies the default way to read a
 * single item: fetch a model's whole entries, then copy out the member at a path.
 */
#include "app/tool/device/model_config_lookup.h"

namespace molv {
namespace {

class EmptyLookup final : public ModelConfigLookup {
public:
    QCoro::Task<std::vector<nlohmann::ordered_json>> modelEntries(QString) override { co_return {}; }
    QCoro::Task<QString> commonConfigName(QString) override { co_return QString(); }
};

ModelConfigLookup* installed = nullptr;

} // namespace

std::vector<nlohmann::ordered_json> membersAt(const std::vector<const nlohmann::ordered_json*>& entries,
                                              const std::vector<std::string>& path) {
    std::vector<nlohmann::ordered_json> members;
    for (const nlohmann::ordered_json* entry : entries) {
        const nlohmann::ordered_json* at = entry;
        for (const std::string& key : path) {
            // For a non-object, end() is compared with itself below, so a path leading through a
            // text or list yields null.
            const auto it = at->is_object() ? at->find(key) : at->end();
            at = it == at->end() ? nullptr : &*it;
            if (!at) break;
        }
        // One result per entry keeps the positions aligned; an empty path copies the entry itself.
        members.push_back(at ? *at : nlohmann::ordered_json());
    }
    return members;
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): a coroutine keeps its own copy
QCoro::Task<std::vector<nlohmann::ordered_json>> ModelConfigLookup::modelEntryParts(QString modelName,
                                                                                    std::vector<std::string> path) {
    const std::vector<nlohmann::ordered_json> entries = co_await modelEntries(modelName);
    // These pointers stay valid because `entries` lives in the coroutine until the members are
    // copied.
    std::vector<const nlohmann::ordered_json*> kept;
    for (const nlohmann::ordered_json& entry : entries) kept.push_back(&entry);
    co_return membersAt(kept, path);
}

void setModelConfigLookup(ModelConfigLookup* lookup) {
    // Only the pointer is kept, so the owner must install another or nullptr before destroying the
    // lookup.
    installed = lookup;
}

ModelConfigLookup& modelConfigLookup() {
    static EmptyLookup empty;
    return installed ? *installed : empty;
}

} // namespace molv
