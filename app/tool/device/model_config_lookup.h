// What the printer readers need of the model configuration: a model's entries and the model map.
// The configuration subsystem installs the real lookup; until one is installed the
// configuration is empty and the map lists no model.
#pragma once
#include <QCoroTask>
#include <QString>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace molv {

class ModelConfigLookup {
public:
    virtual ~ModelConfigLookup() = default;
    // The entries of the model configuration whose ModelName is `modelName` exactly, in merge order.
    virtual QCoro::Task<std::vector<nlohmann::ordered_json>> modelEntries(QString modelName) = 0;
    // The member at `path` (keys of objects, outermost first) of each of these entries, null where
    // an entry lacks it: what a reader of one item needs, without a copy of the whole entries.
    virtual QCoro::Task<std::vector<nlohmann::ordered_json>> modelEntryParts(QString modelName,
                                                                             std::vector<std::string> path);
    // The generic configuration name whose list holds the model, or the empty text.
    virtual QCoro::Task<QString> commonConfigName(QString modelName) = 0;
};

// The member at `path` (keys of objects, outermost first) of each entry, null where one lacks it.
std::vector<nlohmann::ordered_json> membersAt(const std::vector<const nlohmann::ordered_json*>& entries,
                                              const std::vector<std::string>& path);

// The installed lookup (not owned); nullptr restores the empty one.
void setModelConfigLookup(ModelConfigLookup* lookup);
ModelConfigLookup& modelConfigLookup();

} // namespace molv
