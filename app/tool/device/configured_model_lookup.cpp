#include "app/tool/device/configured_model_lookup.h"

#include "app/tool/device/data_converter.h"
#include "app/tool/device/model_documents.h"
#include "app/tool/device/sort_print_dll.h"
#include "app/tool/log_utils.h"

namespace molv {

QCoro::Task<nlohmann::ordered_json> ConfiguredModelLookup::mergedConfig() {
    DataConverter& converter = DataConverter::instance();
    // Read at every call, never copied at install: a download's restart replaces the cache.
    if (converter.cache()) co_return converter.cache()->merged();
    try {
        co_return converter.jsonData();
    } catch (const ConfigDocumentError& e) {
        LogUtils::d(QStringLiteral("mergedConfig: model configuration not readable: ") + QString::fromUtf8(e.what()));
        co_return nlohmann::ordered_json::object();
    }
}

QCoro::Task<QString> ConfiguredModelLookup::commonConfigName(QString modelName) {
    co_return sortPrintDll::getCommonConfigName(modelName);
}

void ConfiguredModelLookup::install() {
    static ConfiguredModelLookup lookup;
    setModelConfigLookup(&lookup);
}

} // namespace molv
