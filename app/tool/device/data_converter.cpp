#include "app/tool/device/data_converter.h"

#include "app/tool/get_dir_by_provider.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>

namespace molv {
namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void fail(const QString& file, const QString& reason) {
    throw ConfigDocumentError((file + QStringLiteral(": ") + reason).toStdString());
}

// One document: Base64 text -> UTF-8 bytes -> a JSON object. The plain Base64 decoder would skip
// characters outside the alphabet and hand on a damaged document, so decoding aborts instead.
Json readDocument(const QFileInfo& info) {
    const QString name = info.fileName();
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly)) fail(name, QStringLiteral("cannot be read: ") + file.errorString());
    const QByteArray text = file.readAll();

    auto decoded =
        QByteArray::fromBase64Encoding(text, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) fail(name, QStringLiteral("is not Base64 text"));
    const QByteArray& bytes = *decoded;

    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(utf8(bytes));
    if (utf8.hasError()) fail(name, QStringLiteral("is not UTF-8 text"));

    Json document;
    try {
        document = Json::parse(bytes.constBegin(), bytes.constEnd());
    } catch (const Json::exception& e) {
        fail(name, QStringLiteral("is not JSON: ") + QString::fromUtf8(e.what()));
    }
    if (!document.is_object()) fail(name, QStringLiteral("is not a JSON object"));
    return document;
}

} // namespace

DataConverter& DataConverter::instance() {
    static DataConverter converter;
    return converter;
}

Json DataConverter::jsonData() {
    if (!cache_) cache_ = getJsonData();
    return *cache_;
}

Json DataConverter::jsonDataRestart() {
    Json merged = getJsonData();
    cache_ = merged;
    return merged;
}

void DataConverter::setCache(Json merged) {
    cache_ = std::move(merged);
}

Json DataConverter::getJsonData() {
    return processDllFiles(getDirByProvider::getSpecifiedPath(QStringLiteral("configAll")));
}

Json DataConverter::processDllFiles(const QString& folder) {
    // An empty path would name the working folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return Json::object();

    QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    std::sort(entries.begin(), entries.end(),
              [](const QFileInfo& a, const QFileInfo& b) { return a.fileName() < b.fileName(); });

    std::optional<Json> result;
    Json models = Json::array();
    for (const QFileInfo& info : entries) {
        if (!info.isFile() || !info.fileName().endsWith(QLatin1String(".dll"), Qt::CaseSensitive)) continue;
        Json document = readDocument(info);
        const auto list = document.find("ModelList");
        if (list != document.end() && list->is_array()) {
            for (auto& entry : *list) {
                if (!entry.is_object())
                    fail(info.fileName(), QStringLiteral("has a ModelList entry that is not an object"));
                models.push_back(std::move(entry));
            }
        } else if (list != document.end() && list->is_object()) {
            models.push_back(std::move(*list));
        }
        if (!result) result = std::move(document);
    }
    if (!result) result = Json::object();
    (*result)["ModelList"] = std::move(models);
    return *std::move(result);
}

} // namespace molv
