// The model configuration readers' view of the configuration in use: the documents that
// DataConverter caches (a download replaces them, and the next read sees the new ones), of which
// only the asked model's entries are parsed, and the model map of commonConfig.ini.
#pragma once
#include "app/tool/device/model_config_lookup.h"

namespace molv {

class ConfiguredModelLookup final : public ModelConfigLookup {
public:
    QCoro::Task<std::vector<nlohmann::ordered_json>> modelEntries(QString modelName) override;
    QCoro::Task<std::vector<nlohmann::ordered_json>> modelEntryParts(QString modelName,
                                                                     std::vector<std::string> path) override;
    QCoro::Task<QString> commonConfigName(QString modelName) override;

    // Installs the process-wide lookup (start-up).
    static void install();
};

} // namespace molv
