#include "app/tool/device/model_config_lookup.h"

namespace molv {
namespace {

class EmptyLookup final : public ModelConfigLookup {
public:
    QCoro::Task<nlohmann::ordered_json> mergedConfig() override { co_return nlohmann::ordered_json::object(); }
    QCoro::Task<QString> commonConfigName(QString) override { co_return QString(); }
};

ModelConfigLookup* installed = nullptr;

} // namespace

void setModelConfigLookup(ModelConfigLookup* lookup) {
    installed = lookup;
}

ModelConfigLookup& modelConfigLookup() {
    static EmptyLookup empty;
    return installed ? *installed : empty;
}

} // namespace molv
