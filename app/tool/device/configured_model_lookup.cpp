#include "app/tool/device/configured_model_lookup.h"

#include "app/tool/device/data_converter.h"
#include "app/tool/device/model_documents.h"
#include "app/tool/device/sort_print_dll.h"
#include "app/tool/log_utils.h"

namespace molv {

namespace {
// Read at every call, never copied at install: a download's restart replaces the cache. A read
// during the start-up load waits for it without holding the UI thread (a connect reads the models
// of the printers it opens). Nullptr when the configuration cannot be read (logged).
QCoro::Task<std::shared_ptr<const ModelDocuments>> documentsInUse() {
    try {
        co_return co_await DataConverter::instance().modelsWhenLoaded();
    } catch (const ConfigDocumentError& e) {
        LogUtils::d(QStringLiteral("modelEntries: model configuration not readable: ") + QString::fromUtf8(e.what()));
    }
    co_return std::shared_ptr<const ModelDocuments>();
}
} // namespace

// NOLINTNEXTLINE(performance-unnecessary-value-param): a coroutine keeps its own copy
QCoro::Task<std::vector<nlohmann::ordered_json>> ConfiguredModelLookup::modelEntries(QString modelName) {
    const std::shared_ptr<const ModelDocuments> documents = co_await documentsInUse();
    if (!documents) co_return {};
    co_return documents->entriesNamed(modelName.toStdString());
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): a coroutine keeps its own copy
QCoro::Task<std::vector<nlohmann::ordered_json>> ConfiguredModelLookup::modelEntryParts(QString modelName,
                                                                                        std::vector<std::string> path) {
    const std::shared_ptr<const ModelDocuments> documents = co_await documentsInUse();
    if (!documents) co_return {};
    co_return membersAt(documents->entriesNamedInPlace(modelName.toStdString()), path);
}

QCoro::Task<QString> ConfiguredModelLookup::commonConfigName(QString modelName) {
    co_return sortPrintDll::getCommonConfigName(modelName);
}

void ConfiguredModelLookup::install() {
    static ConfiguredModelLookup lookup;
    setModelConfigLookup(&lookup);
}

} // namespace molv
