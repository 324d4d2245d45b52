/*
 * Keeps the parsed model documents of the configuration folder in one process-wide cache. They are
 * loaded on first use, or ahead of time by a pool thread that hands its result over through a
 * future and never touches the cache itself. The first read after a preload moves that result into
 * the cache, while a restart or a directly set document replaces whatever is there.
 */
#include "app/tool/device/data_converter.h"

#include "app/tool/device/model_documents.h"
#include "app/tool/get_dir_by_provider.h"

#include <QCoroFuture>
#include <QPromise>
#include <QThreadPool>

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
    if (!cache_ && pending_) {
        // Blocks until the worker has finished; modelsWhenLoaded awaits the future first to avoid
        // that.
        const Loaded loaded = pending_->result();
        // Cleared before a rethrow, so a failed preload is reported once and the next call reads
        // the folder again.
        pending_.reset();
        if (loaded.error) std::rethrow_exception(loaded.error);
        cache_ = loaded.documents;
    }
    if (!cache_) cache_ = loadBesideProgram();
    return cache_;
}

QCoro::Task<std::shared_ptr<const ModelDocuments>> DataConverter::modelsWhenLoaded() {
    // Another load may have taken the place of this one by the time it ends: models() then takes
    // whatever is current.
    if (!cache_ && pending_) {
        // A copy, because pending_ can be reset or replaced while this coroutine is suspended.
        const QFuture<Loaded> load = *pending_;
        co_await load;
    }
    co_return models();
}

void DataConverter::preload(QObject* context, std::function<void()> loaded) {
    // The folder is found (and made) here: only the reading goes to the worker.
    const QString folder = getDirByProvider::getSpecifiedPath(QStringLiteral("configAll"));
    auto promise = std::make_shared<QPromise<Loaded>>();
    pending_ = promise->future();
    // Runs in the thread of context, and after a failed load too, since the error travels inside
    // the result.
    pending_->then(context, [loaded = std::move(loaded)](const Loaded&) { loaded(); });
    promise->start();
    QThreadPool::globalInstance()->start([promise, folder] {
        Loaded result;
        try {
            result.documents = std::make_shared<const ModelDocuments>(ModelDocuments::load(folder));
        } catch (...) {
            result.error = std::current_exception();
        }
        promise->addResult(std::move(result));
        promise->finish();
    });
}

std::shared_ptr<const ModelDocuments> DataConverter::modelsRestart() {
    // A preload still running can no longer become the cache. If the load below throws, cache_
    // keeps its earlier documents.
    pending_.reset();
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
    pending_.reset();
    cache_ = std::make_shared<const ModelDocuments>(ModelDocuments::fromMerged(std::move(merged)));
}

Json DataConverter::getJsonData() {
    return processDllFiles(getDirByProvider::getSpecifiedPath(QStringLiteral("configAll")));
}

Json DataConverter::processDllFiles(const QString& folder) {
    return ModelDocuments::load(folder).merged();
}

} // namespace molv
