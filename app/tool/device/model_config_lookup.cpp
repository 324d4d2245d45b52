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

void setModelConfigLookup(ModelConfigLookup* lookup) {
    installed = lookup;
}

ModelConfigLookup& modelConfigLookup() {
    static EmptyLookup empty;
    return installed ? *installed : empty;
}

} // namespace molv
