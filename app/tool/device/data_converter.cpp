#include "app/tool/device/data_converter.h"

#include "app/tool/device/model_documents.h"
#include "app/tool/get_dir_by_provider.h"

namespace molv {

using Json = nlohmann::ordered_json;

namespace {
std::shared_ptr<const ModelDocuments> loadBesideProgram() {
    return std::make_shared<const ModelDocuments>(
        ModelDocuments::load(getDirByProvider::getSpecifiedPath(QStringLiteral("configAll"))));
}
} // namespace

DataConverter& DataConverter::instance() {
    static DataConverter converter;
    return converter;
}

std::shared_ptr<const ModelDocuments> DataConverter::models() {
    if (!cache_) cache_ = loadBesideProgram();
    return cache_;
}

std::shared_ptr<const ModelDocuments> DataConverter::modelsRestart() {
    cache_ = loadBesideProgram();
    return cache_;
}

Json DataConverter::jsonData() {
    return models()->merged();
}

Json DataConverter::jsonDataRestart() {
    return modelsRestart()->merged();
}

void DataConverter::setCache(Json merged) {
    cache_ = std::make_shared<const ModelDocuments>(ModelDocuments::fromMerged(std::move(merged)));
}

Json DataConverter::getJsonData() {
    return processDllFiles(getDirByProvider::getSpecifiedPath(QStringLiteral("configAll")));
}

Json DataConverter::processDllFiles(const QString& folder) {
    return ModelDocuments::load(folder).merged();
}

} // namespace molv
