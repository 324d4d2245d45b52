// The model configuration readers' view of the configuration in use: the merged configuration
// that DataConverter caches (a download replaces it, and the next read sees the new one) and the
// model map of commonConfig.ini.
#pragma once
#include "app/tool/device/model_config_lookup.h"

namespace molv {

class ConfiguredModelLookup final : public ModelConfigLookup {
public:
    QCoro::Task<nlohmann::ordered_json> mergedConfig() override;
    QCoro::Task<QString> commonConfigName(QString modelName) override;

    // Installs the process-wide lookup (start-up).
    static void install();
};

} // namespace molv
