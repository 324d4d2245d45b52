// What the printer readers need of the model configuration: a model's entries and the model map.
// The configuration subsystem installs the real lookup; until one is installed the
// configuration is empty and the map lists no model.
#pragma once
#include <QCoroTask>
#include <QString>
#include <nlohmann/json.hpp>
#include <vector>

namespace molv {

class ModelConfigLookup {
public:
    virtual ~ModelConfigLookup() = default;
    // The entries of the model configuration whose ModelName is `modelName` exactly, in merge order.
    virtual QCoro::Task<std::vector<nlohmann::ordered_json>> modelEntries(QString modelName) = 0;
    // The generic configuration name whose list holds the model, or the empty text.
    virtual QCoro::Task<QString> commonConfigName(QString modelName) = 0;
};

// The installed lookup (not owned); nullptr restores the empty one.
void setModelConfigLookup(ModelConfigLookup* lookup);
ModelConfigLookup& modelConfigLookup();

} // namespace molv
