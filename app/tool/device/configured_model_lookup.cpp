#include "app/tool/device/configured_model_lookup.h"

#include "app/tool/device/data_converter.h"
#include "app/tool/device/model_documents.h"
#include "app/tool/device/sort_print_dll.h"
#include "app/tool/log_utils.h"

namespace molv {

// NOLINTNEXTLINE(performance-unnecessary-value-param): a coroutine keeps its own copy
QCoro::Task<std::vector<nlohmann::ordered_json>> ConfiguredModelLookup::modelEntries(QString modelName) {
    // Read at every call, never copied at install: a download's restart replaces the cache.
    std::shared_ptr<const ModelDocuments> documents;
    try {
        documents = DataConverter::instance().models();
    } catch (const ConfigDocumentError& e) {
        LogUtils::d(QStringLiteral("modelEntries: model configuration not readable: ") + QString::fromUtf8(e.what()));
        co_return {};
    }
    co_return documents->entriesNamed(modelName.toStdString());
}

QCoro::Task<QString> ConfiguredModelLookup::commonConfigName(QString modelName) {
    co_return sortPrintDll::getCommonConfigName(modelName);
}

void ConfiguredModelLookup::install() {
    static ConfiguredModelLookup lookup;
    setModelConfigLookup(&lookup);
}

} // namespace molv
