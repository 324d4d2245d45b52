#include "app/system_setting/advanced_set/advanced_set_state.h"

#include "app/request/http_api.h"
#include "app/request/promise.h"
#include "app/request/reconnect.h"
#include "app/system_setting/download/download_progress_dialog.h"
#include "app/system_setting/download/download_progress_run.h"
#include "app/tool/cache_utils.h"
#include "app/tool/codec/custom_instruction.h"
#include "app/tool/device/system_config.h"
#include "app/tool/file.h"
#include "app/tool/log.h"
#include "app/tool/log_utils.h"
#include "app/tool/toast.h"
#include "platform/engine/detach.h"
#include "platform/ui/translator.h"

#include <QFileInfo>
#include <QWidget>

namespace molv {

namespace {

nlohmann::ordered_json objectOr(nlohmann::ordered_json value) {
    return value.is_object() ? std::move(value) : nlohmann::ordered_json::object();
}

} // namespace

AdvancedSetState::AdvancedSetState(QObject* parent) : QObject(parent) {
    getUpdateParam();
}

AdvancedSetState::AdvancedSetState(const nlohmann::ordered_json& updateConfig, nlohmann::ordered_json fileConfig,
                                   QObject* parent)
    : QObject(parent), updateParam_(UpdateParam::fromJson(updateConfig)), fileConfig_(objectOr(std::move(fileConfig))) {
}

void AdvancedSetState::getUpdateParam() {
    updateParam_ = UpdateParam::fromJson(system_config::getUpdateConfig());
    fileConfig_ = objectOr(system_config::getFileConfig());
}

nlohmann::ordered_json AdvancedSetState::section(Kind kind) const {
    switch (kind) {
    case Kind::printerFirmware: return updateParam_.printerUpdateParam;
    case Kind::wifiFirmware: return updateParam_.wiFiUpdateParam;
    case Kind::font: return objectOr(tools_rules::memberOf(fileConfig_, "FontParam"));
    case Kind::webFile: return objectOr(tools_rules::memberOf(fileConfig_, "WebFileDownloadParam"));
    }
    return nlohmann::ordered_json::object();
}

bool AdvancedSetState::panelShown(Kind kind) const {
    return advanced_set_rules::isEnabled(section(kind));
}

void AdvancedSetState::setBusy(bool busy) {
    busy_ = busy;
    emit changed();
}

QCoro::Task<void> AdvancedSetState::importFile(int kind) {
    const std::optional<Kind> chosen = advanced_set_rules::kindOf(kind);
    if (!chosen || busy_) co_return;
    setBusy(true);
    QPointer<AdvancedSetState> self(this);
    try {
        const QString path = co_await file::importFile({});
        if (!self) co_return;
        if (!path.isEmpty()) paths_[index(*chosen)] = path;
    } catch (const std::exception& e) {
        if (!self) co_return;
        log::debugLog(e);
    }
    setBusy(false);
}

QCoro::Task<void> AdvancedSetState::download(int kind) {
    const std::optional<Kind> chosen = advanced_set_rules::kindOf(kind);
    // A press during a run copies nothing into the cache.
    if (!chosen || busy_) co_return;
    const QString path = paths_[index(*chosen)];
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        showToast(molv::tr(QStringLiteral("fileNotExist")));
        co_return;
    }
    const QString method = advanced_set_rules::methodFor(*chosen, section(*chosen));
    // Without a method the run refuses anyway ("setFileType"): no copy is left in the cache.
    const QString copy = method.isEmpty() ? QString() : CacheUtils::newCacheFile(path);
    co_await fileDownLoad(copy, advanced_set_rules::info(*chosen).type, method);
}

QCoro::Task<void> AdvancedSetState::fileDownLoad(QString path, QString type, QString method) {
    if (method.isEmpty()) {
        showToast(molv::tr(QStringLiteral("setFileType")));
        co_return;
    }
    if (path.isEmpty()) {
        showToast(molv::tr(QStringLiteral("chooseFile")));
        co_return;
    }
    if (busy_) co_return;
    setBusy(true);
    QPointer<AdvancedSetState> self(this);
    try {
        co_await reconnect::reconnect();
        if (!self) co_return;
        const QList<qint64> ids = HttpApi::batchIdsList();
        if (!ids.isEmpty()) {
            const advanced_set_rules::KindInfo* kind = nullptr;
            for (const auto& k : advanced_set_rules::kinds())
                if (k.type.compare(type, Qt::CaseInsensitive) == 0) kind = &k;
            const QString sectionText =
                QString::fromStdString((kind ? section(kind->kind) : nlohmann::ordered_json::object()).dump());
            QList<SinglePrinterTaskParams> items;
            for (qint64 id : ids)
                items << SinglePrinterTaskParams{id,
                                                 {{QStringLiteral("type"), type},
                                                  {QStringLiteral("method"), method},
                                                  {QStringLiteral("path"), path},
                                                  {QStringLiteral("section"), sectionText}}};
            const QList<SinglePrinterTaskResult> results =
                co_await asyncTask::asyncTaskCompleter<SinglePrinterTaskParams, SinglePrinterTaskResult>(
                    items, &AdvancedSetState::downAsyncTask);
            if (!self) co_return;
            if (allSucceeded(results, items.size()))
                showCustomDialog(type);
            else
                showToast(molv::tr(QStringLiteral("downFailed")));
        }
    } catch (const std::exception& e) {
        if (!self) co_return;
        log::debugLog(e);
    }
    setBusy(false);
}

QCoro::Task<SinglePrinterTaskResult> AdvancedSetState::downAsyncTask(SinglePrinterTaskParams params) {
    SinglePrinterTaskResult result;
    try {
        const QString handle = HttpApi::printerIdMap().value(params.id);
        const QString type = params.data.value(QStringLiteral("type")).toString();
        const QString method = params.data.value(QStringLiteral("method")).toString();
        const QString path = params.data.value(QStringLiteral("path")).toString();
        const nlohmann::ordered_json section = objectOr(nlohmann::ordered_json::parse(
            params.data.value(QStringLiteral("section")).toString().toStdString(), nullptr, false));
        const std::optional<tools_rules::DownloadPlan> plan = advanced_set_rules::downloadPlan(type, method, section);
        if (!plan) {
            LogUtils::d(QStringLiteral("download refused: the diy section of ") + type +
                        QStringLiteral(" lacks one of its values or holds one of another type"));
            co_return result;
        }
        co_await promise::setDelayTime(handle);
        const nlohmann::ordered_json reply = co_await promise::downLoadFile(
            handle, plan->type, plan->method, path, plan->packageSize, plan->prefixEnable, plan->preMethod,
            plan->downloadMethod, plan->binParam, plan->afterCmd);
        if (promise::isCodeZero(reply)) result.codes << 0;
    } catch (const std::exception& e) {
        log::debugLog(e);
        result.codes.clear();
    }
    co_return result;
}

void AdvancedSetState::showCustomDialog(const QString& type) {
    QList<ProgressFile> rows;
    for (qint64 id : HttpApi::batchIdsList()) {
        ProgressFile file;
        for (const Item& item : HttpApi::printerAllList())
            if (item.deviceRecord.id == id) file.name = item.deviceRecord.name;
        file.printerId = HttpApi::printerIdMap().value(id);
        file.type = type;
        rows << file;
    }
    // The shown list holds the rows of this run only: an earlier run's dialog has closed (it is
    // modal), and its rows live on in that run.
    progressList_ = rows;
    const quint64 number = ++runNumber_;
    for (qsizetype i = 0; i < rows.size(); ++i) showToast(molv::tr(QStringLiteral("AdvancedWaitTips")));

    DownloadProgressRun::Hooks hooks;
    hooks.closeWhenAllEnded = false;
    hooks.rowEnded = [](int, const ProgressFile& file, DownloadProgressRun::Outcome outcome) {
        if (outcome != DownloadProgressRun::Outcome::success || file.type != QLatin1String("font")) return;
        LogUtils::d(QStringLiteral("Down Font suc. check reStart. printerId is") + file.printerId);
        detach(restartPrinter(file.printerId));
    };
    const QPointer<AdvancedSetState> self(this);
    hooks.closed = [self, number] {
        if (!self || self->runNumber_ != number) return;
        self->progressList_.clear();
        emit self->changed();
    };
    run_ = DownloadProgressRun::start(rows, std::move(hooks));
    const QPointer<DownloadProgressRun> run = run_;
    connect(run_, &DownloadProgressRun::rowChanged, this, [this, run, number](int row) {
        if (run && runNumber_ == number && row < progressList_.size()) progressList_[row] = run->rows().value(row);
    });
    showDownloadProgressDialog(run_, context_);
}

QCoro::Task<void> AdvancedSetState::restartPrinter(QString handle) {
    const nlohmann::ordered_json fileParam = system_config::getFileConfig();
    if (!fileParam.is_object() || fileParam.empty()) {
        LogUtils::d(QStringLiteral("font config is null"));
        co_return;
    }
    const nlohmann::ordered_json isRestart =
        tools_rules::memberOf(tools_rules::memberOf(fileParam, "FontParam"), "isRestart");
    if (!isRestart.is_boolean() || !isRestart.get<bool>()) {
        LogUtils::d(QStringLiteral("No restart needed for font config"));
        co_return;
    }
    if (handle.isEmpty()) {
        LogUtils::d(QStringLiteral("err restart the printer,after updating the font library,printerId is ->null"));
        co_return;
    }
    LogUtils::d(QStringLiteral("***restartPrinter***start. after updating the font library,restart the printer is ") +
                handle);
    co_await promise::getWriteData(handle, custom_instruction::doCommand(QStringLiteral("reset_printer")));
    LogUtils::d(QStringLiteral("***restartPrinter***end. restart the printer is ") + handle);
}

} // namespace molv
