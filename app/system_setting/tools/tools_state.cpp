#include "app/system_setting/tools/tools_state.h"

#include "app/const/error_text.h"
#include "app/request/http_api.h"
#include "app/request/promise.h"
#include "app/request/reconnect.h"
#include "app/system_setting/download/download_progress_dialog.h"
#include "app/system_setting/download/download_progress_run.h"
#include "app/tool/cache_utils.h"
#include "app/tool/codec/custom_instruction.h"
#include "app/tool/console.h"
#include "app/tool/device/system_config.h"
#include "app/tool/file.h"
#include "app/tool/json_read.h"
#include "app/tool/log.h"
#include "app/tool/log_utils.h"
#include "app/tool/regexp_utils.h"
#include "app/tool/toast.h"
#include "platform/engine/detach.h"
#include "platform/engine/settings.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/translator.h"

#include <QCoroTimer>
#include <QFileInfo>
#include <QHash>
#include <QWidget>

namespace molv {

namespace {

QHash<quint64, ToolsState*>& liveStates() {
    static QHash<quint64, ToolsState*> states;
    return states;
}

QString dataOf(const nlohmann::ordered_json& reply) {
    const auto it = reply.find("data");
    return it != reply.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// A stored name goes into a command as a quoted argument: one that could end it is refused with a
// toast naming the list it was read into.
bool sendableName(const QString& listName, const QString& name) {
    if (custom_instruction::isSendableArgument(name)) return true;
    const tools_rules::FileKind* kind = tools_rules::kindByList(listName);
    showToast((kind ? molv::tr(kind->key) : listName) + QStringLiteral(": ") +
              molv::tr(QStringLiteral("commandValueRefused")));
    return false;
}

} // namespace

ToolsState::ToolsState(QObject* parent) : QObject(parent) {
    static quint64 next = 0;
    token_ = ++next;
    liveStates().insert(token_, this);
    imagePositionChoices_ = {{molv::tr(QStringLiteral("pos_left")), 0},
                             {molv::tr(QStringLiteral("pos_center")), 1},
                             {molv::tr(QStringLiteral("pos_right")), 2}};
    characterSetChoices_ = {{molv::tr(QStringLiteral("doubleByteAsianEncoding")), QStringLiteral("gbk")},
                            {molv::tr(QStringLiteral("Unicode(UTF-8)")), QStringLiteral("uft-8")}};
    sendFormatChoices_ = {{QStringLiteral("textFormat"), 1}, {QStringLiteral("hexFormat"), 2}};
    loadingModeChoices_ = {{molv::tr(QStringLiteral("method1")), QStringLiteral("gbk")},
                           {molv::tr(QStringLiteral("method2")), QStringLiteral("uft-8")}};
    for (const auto& kind : tools_rules::fileKinds()) selections_[kind.listName] = -1;
}

ToolsState::~ToolsState() {
    liveStates().remove(token_);
}

ToolsState* ToolsState::byToken(quint64 token) {
    return liveStates().value(token, nullptr);
}

text_print::TextPrintInput ToolsState::textPrintInput() const {
    const QString fonts = QStringLiteral("fonts");
    const QStringList names = list(fonts);
    const int chosen = selection(fonts);
    return {chosen >= 0 && chosen < names.size() ? names[chosen] : QString(), testText_, chosenCharacterSet_,
            functionConfig_};
}

void ToolsState::initState() {
    getFileParam();
    getFunctionParam();
    fileTypeChoices_.clear();
    for (const auto& kind : tools_rules::fileKinds())
        if (tools_rules::isEnabled(fileConfig_, kind)) fileTypeChoices_.append({molv::tr(kind.key), kind.fileType});
}

void ToolsState::getFileParam() {
    fileConfig_ = system_config::getFileConfig();
    if (!fileConfig_.is_object()) fileConfig_ = nlohmann::ordered_json::object();
    fileManageShown_ = false;
    for (const auto& kind : tools_rules::fileKinds())
        if (tools_rules::isEnabled(fileConfig_, kind)) fileManageShown_ = true;
}

void ToolsState::getFunctionParam() {
    functionConfig_ = system_config::getFunctionConfig();
    if (!functionConfig_.is_object()) functionConfig_ = nlohmann::ordered_json::object();
}

void ToolsState::setChosenFileType(const QString& value) {
    chosenFileType_ = value;
    emit changed();
}

void ToolsState::setImagePosition(tools_rules::ImagePosition position) {
    imagePosition_ = position;
    console::print(QStringLiteral("imgPositionType ") + QString::number(static_cast<int>(position)));
    emit changed();
}

void ToolsState::setChosenCharacterSet(const QString& value) {
    chosenCharacterSet_ = value;
    emit changed();
}

std::optional<QString> ToolsState::selectedName(const QString& listName) const {
    const QStringList names = lists_.value(listName);
    const int index = selection(listName);
    if (index < 0 || index >= names.size()) return std::nullopt;
    return names[index];
}

std::optional<QString> ToolsState::firstHandle() const {
    if (HttpApi::batchIdsList().isEmpty()) return std::nullopt;
    return HttpApi::printerIdMap().value(HttpApi::batchIdsList().first());
}

bool ToolsState::manyPrinters() const {
    return HttpApi::batchIdsList().size() > 1;
}

bool ToolsState::checkPrintIsPos(const QString& type) const {
    LogUtils::d(QStringLiteral("checkPrintIsPos UI choose type is") + type);
    const auto section = fileConfig_.find("ImageDownloadParam");
    nlohmann::ordered_json functionType;
    if (section != fileConfig_.end() && section->is_object())
        functionType = tools_rules::memberOf(*section, "FunctionType");
    LogUtils::d(QStringLiteral("checkPrintIsPos Config functionType is ") +
                QString::fromStdString(functionType.dump()));
    const bool pos =
        (type == QLatin1String("bitmaps") || type == QStringLiteral("图片")) && json_read::int32(functionType) == 9;
    LogUtils::d(pos ? QStringLiteral("Print Is Pos") : QStringLiteral("Print Is not Pos"));
    return pos;
}

QCoro::Task<void> ToolsState::chooseFileType() {
    if (busy_) co_return;
    busy_ = true;
    QPointer<ToolsState> self(this);
    try {
        const QString path = co_await file::importFile({});
        if (!self) co_return;
        if (!path.isEmpty() && RegExpUtils::containsChineseOrSpecialCharacters(QFileInfo(path).fileName())) {
            showToast(molv::tr(QStringLiteral("chooseFileNameError")));
            busy_ = false;
            co_return;
        }
        if (!path.isEmpty()) chosenFilePath_ = path;
        busy_ = false;
        emit changed();
    } catch (const std::exception& e) {
        if (!self) co_return;
        busy_ = false;
        log::debugLog(e);
        emit changed();
    }
}

QCoro::Task<void> ToolsState::getListAll(QString listName) {
    if (manyPrinters()) co_return;
    const std::optional<QString> handle = firstHandle();
    if (!handle) co_return;
    if (checkPrintIsPos(listName)) {
        detach(getPosMachineImg(*handle));
        co_return;
    }
    QPointer<ToolsState> self(this);
    OverlayHost::showLoading(molv::tr(QStringLiteral("reading")));
    co_await promise::getReadData(*handle, 1);
    if (!self) {
        OverlayHost::dismissLoading();
        co_return;
    }
    const nlohmann::ordered_json reply =
        co_await promise::getResponseData(*handle, custom_instruction::getVal(listName), true, 1);
    OverlayHost::dismissLoading();
    if (!self || reply.is_null()) co_return;
    if (!promise::isCodeZero(reply)) {
        showToast(error_text::errorCode(tools_rules::memberOf(reply, "code")));
        co_return;
    }
    lists_[listName] = tools_rules::parseStoredList(listName, dataOf(reply));
    resetSelectedIndex(listName);
    emit changed();
}

QCoro::Task<void> ToolsState::deleteAll(QString listName) {
    if (manyPrinters()) co_return;
    const std::optional<QString> handle = firstHandle();
    if (!handle) co_return;
    OverlayHost::showLoading(molv::tr(QStringLiteral("deleting")));
    if (checkPrintIsPos(listName)) {
        detach(delAllPostMachineImg(*handle));
        OverlayHost::dismissLoading();
        co_return;
    }
    QPointer<ToolsState> self(this);
    // Names that cannot be sent stay on the printer, and so in the list of fonts.
    QStringList kept;
    for (const QString& name : lists_.value(listName)) {
        if (!custom_instruction::isSendableArgument(name)) {
            kept << name;
            continue;
        }
        co_await promise::getWriteData(*handle,
                                       custom_instruction::doSpecialCommand(QStringLiteral("delete"), listName, name));
        co_await promise::getResponseDataEOF(*handle);
        if (!self) break;
    }
    if (!kept.isEmpty()) sendableName(listName, kept.first());
    if (self) {
        if (listName == QLatin1String("fonts")) {
            lists_[listName] = kept;
            resetSelectedIndex(listName);
            emit changed();
        } else {
            emit changed();
            co_await getListAll(listName);
        }
    }
    OverlayHost::dismissLoading();
}

std::optional<ToolsState::SelectedFile> ToolsState::selectedFile(const QString& listName) const {
    if (manyPrinters()) return std::nullopt;
    const std::optional<QString> handle = firstHandle();
    if (!handle) return std::nullopt;
    const std::optional<QString> name = selectedName(listName);
    if (!name) {
        showToast(molv::tr(QStringLiteral("noFileSelect")));
        return std::nullopt;
    }
    SelectedFile file{*handle, *name, std::nullopt};
    if (checkPrintIsPos(listName)) {
        file.posKey = tools_rules::imageKeyNumber(*name);
        if (!file.posKey) {
            showToast(molv::tr(QStringLiteral("imageKeyInvalid")));
            return std::nullopt;
        }
    }
    return file;
}

QCoro::Task<void> ToolsState::deleteSelect(QString listName) {
    const std::optional<SelectedFile> file = selectedFile(listName);
    if (!file) co_return;
    const QString handle = file->handle;
    const QString name = file->name;
    if (file->posKey) {
        detach(delAppointPostMachineImg(*file->posKey, handle));
        co_return;
    }
    if (!sendableName(listName, name)) co_return;
    QPointer<ToolsState> self(this);
    OverlayHost::showLoading(molv::tr(QStringLiteral("deleting")));
    co_await promise::getWriteData(handle,
                                   custom_instruction::doSpecialCommand(QStringLiteral("delete"), listName, name));
    co_await promise::getResponseDataEOF(handle);
    if (self) {
        if (listName == QLatin1String("fonts")) {
            // By name: the list may have been read again while the printer worked.
            lists_[listName].removeOne(name);
            emit changed();
        } else {
            co_await getListAll(listName);
        }
    }
    OverlayHost::dismissLoading();
}

QCoro::Task<void> ToolsState::printSelect(QString listName) {
    const std::optional<SelectedFile> file = selectedFile(listName);
    if (!file) co_return;
    const QString handle = file->handle;
    const QString name = file->name;
    if (file->posKey) {
        detach(printPostMachineImg(*file->posKey, handle, imagePosition_));
        co_return;
    }
    if (!sendableName(listName, name)) co_return;
    OverlayHost::showLoading(molv::tr(QStringLiteral("printing")));
    co_await promise::getWriteData(handle,
                                   custom_instruction::doSpecialCommand(QStringLiteral("print"), listName, name));
    OverlayHost::dismissLoading();
}

QCoro::Task<void> ToolsState::autoLabel() {
    if (manyPrinters()) co_return;
    const std::optional<QString> handle = firstHandle();
    if (!handle) co_return;
    co_await promise::getWriteData(*handle,
                                   custom_instruction::setVal(QStringLiteral("autoform_switch"), QStringLiteral("on")));
}

QCoro::Task<void> ToolsState::getPosMachineImg(QString handle) {
    QPointer<ToolsState> self(this);
    const nlohmann::ordered_json reply =
        co_await promise::getResponseDataOld(handle, QLatin1String(tools_rules::kListImageKeys));
    if (!self || !promise::isCodeZero(reply)) co_return;
    const std::optional<QStringList> keys = tools_rules::parseImageKeys(dataOf(reply));
    if (!keys) co_return;
    lists_[QStringLiteral("bitmaps")] = *keys;
    resetSelectedIndex(QStringLiteral("bitmaps"));
    emit changed();
}

QCoro::Task<void> ToolsState::delAllPostMachineImg(QString handle) {
    QPointer<ToolsState> self(this);
    co_await promise::getWriteData(handle, QLatin1String(tools_rules::kDeleteAllImages));
    if (self) detach(getPosMachineImg(handle));
}

QCoro::Task<void> ToolsState::delAppointPostMachineImg(int key, QString handle) {
    QPointer<ToolsState> self(this);
    co_await promise::getWriteData(handle, tools_rules::deleteImageCommand(key));
    if (self) detach(getPosMachineImg(handle));
}

QCoro::Task<void> ToolsState::printPostMachineImg(int key, QString handle, tools_rules::ImagePosition position) {
    co_await promise::getWriteData(handle, tools_rules::printImageCommand(key, position));
}

QCoro::Task<void> ToolsState::downFileManage() {
    LogUtils::d(QStringLiteral("_downFileManage"));
    if (!chosenFileType_) {
        showToast(molv::tr(QStringLiteral("chooseFileType")));
        co_return;
    }
    if (chosenFilePath_.isEmpty()) {
        showToast(molv::tr(QStringLiteral("chooseFile")));
        co_return;
    }
    const tools_rules::FileKind* kind = tools_rules::kindByFileType(*chosenFileType_);
    if (!kind) co_return;
    QPointer<ToolsState> self(this);
    try {
        co_await reconnect::reconnect();
        if (!self || HttpApi::batchIdsList().isEmpty()) co_return;
        const nlohmann::ordered_json section = tools_rules::memberOf(fileConfig_, kind->section.toStdString());
        const std::optional<tools_rules::DownloadPlan> plan =
            tools_rules::downloadPlan(*kind, section.is_object() ? section : nlohmann::ordered_json::object());
        const bool pos = checkPrintIsPos(*chosenFileType_);
        QList<SinglePrinterTaskParams> items;
        const QList<qint64> ids = HttpApi::batchIdsList();
        for (qint64 id : ids) {
            SinglePrinterTaskParams p;
            p.id = id;
            p.data = {{QString::fromLatin1("section"), kind->section},
                      {QString::fromLatin1("path"), chosenFilePath_},
                      {QString::fromLatin1("isPos"), pos},
                      {QString::fromLatin1("planValid"), plan.has_value()}};
            if (plan) {
                p.data.insert({{QString::fromLatin1("type"), plan->type},
                               {QString::fromLatin1("method"), plan->method},
                               {QString::fromLatin1("prefixEnable"), plan->prefixEnable},
                               {QString::fromLatin1("packageSize"), plan->packageSize},
                               {QString::fromLatin1("preMethod"), plan->preMethod},
                               {QString::fromLatin1("downloadMethod"), plan->downloadMethod},
                               {QString::fromLatin1("binParam"), plan->binParam},
                               {QString::fromLatin1("afterCmd"), plan->afterCmd}});
            }
            items << p;
        }
        const QList<SinglePrinterTaskResult> results =
            co_await asyncTask::asyncTaskCompleter<SinglePrinterTaskParams, SinglePrinterTaskResult>(
                items, &ToolsState::downAsyncTask);
        if (!self) co_return;
        if (!allSucceeded(results, items.size())) {
            showToast(molv::tr(QStringLiteral("downFailed")));
            co_return;
        }
        showCustomDialog(*kind, ids);
    } catch (const std::exception& e) {
        log::debugLog(e);
    }
}

QCoro::Task<SinglePrinterTaskResult> ToolsState::downAsyncTask(SinglePrinterTaskParams params) {
    SinglePrinterTaskResult result;
    const QVariantMap& d = params.data;
    try {
        const QString handle = HttpApi::printerIdMap().value(params.id);
        if (!d.value(QStringLiteral("planValid")).toBool()) {
            LogUtils::d(QStringLiteral("download refused: the FunctionType of ") +
                        d.value(QStringLiteral("section")).toString() + QStringLiteral(" has no download method"));
            co_return result;
        }
        co_await promise::setDelayTime(handle);
        const QString copy = CacheUtils::newDownloadCacheFile(d.value(QStringLiteral("path")).toString());
        if (copy.isEmpty()) {
            LogUtils::d(QStringLiteral("download refused: the file could not be copied into the cache"));
            co_return result;
        }
        nlohmann::ordered_json reply;
        if (d.value(QStringLiteral("isPos")).toBool()) {
            reply = co_await promise::downLoadPosImageFile(handle, copy);
        } else {
            reply = co_await promise::downLoadFile(
                handle, d.value(QStringLiteral("type")).toString(), d.value(QStringLiteral("method")).toString(), copy,
                d.value(QStringLiteral("packageSize")).toInt(), d.value(QStringLiteral("prefixEnable")).toInt(),
                d.value(QStringLiteral("preMethod")).toInt(), d.value(QStringLiteral("downloadMethod")).toInt(),
                d.value(QStringLiteral("binParam")).toString(), d.value(QStringLiteral("afterCmd")).toString());
        }
        if (promise::isCodeZero(reply)) result.codes << 0;
    } catch (const std::exception& e) {
        log::debugLog(e);
        result.codes.clear();
    }
    co_return result;
}

void ToolsState::showCustomDialog(const tools_rules::FileKind& kind, QList<qint64> ids) {
    progressList_.clear();
    for (qint64 id : ids) {
        ProgressFile file;
        for (const Item& item : HttpApi::printerAllList())
            if (item.deviceRecord.id == id) file.name = item.deviceRecord.name;
        file.printerId = HttpApi::printerIdMap().value(id);
        progressList_ << file;
    }
    const nlohmann::ordered_json section = tools_rules::memberOf(fileConfig_, kind.section.toStdString());
    const bool isRestart = tools_rules::restartAsked(section);
    const QPointer<ToolsState> self(this);
    const QString sectionName = kind.section;
    const QString listName = kind.listName;
    DownloadProgressRun::Hooks hooks;
    hooks.mayClose = [](const QList<ProgressFile>& rows) {
        return std::none_of(rows.begin(), rows.end(), [](const ProgressFile& f) { return f.inProgress; });
    };
    hooks.closed = [self] {
        if (self) self->progressList_.clear();
    };
    hooks.allEnded = [self, sectionName, listName, isRestart, ids] {
        if (listName == QLatin1String("bitmaps")) LogUtils::d(QStringLiteral("down img suc，get all img 1"));
        detach(getALlAndRestart(self, sectionName, listName, isRestart, ids));
    };
    run_ = DownloadProgressRun::start(progressList_, std::move(hooks));
    // The shown list follows the run's rows while both live; the run keeps its own.
    connect(run_, &DownloadProgressRun::rowChanged, this, [this](int row) {
        if (run_ && row < progressList_.size()) progressList_[row] = run_->rows().value(row);
    });
    showDownloadProgressDialog(run_, context_);
}

QCoro::Task<void> ToolsState::getALlAndRestart(QPointer<ToolsState> state, QString section, QString listName,
                                               bool isRestart, QList<qint64> ids) {
    LogUtils::d(QStringLiteral("down ") + section + QStringLiteral(" suc，get all img"));
    co_await QCoro::sleepFor(
        std::chrono::milliseconds(Settings::instance().timeoutMs(QLatin1String(kRereadDelay), kRereadDelayMs)));
    // A page that went, or no printer left selected: nothing to show the list on.
    if (state && !HttpApi::batchIdsList().isEmpty()) co_await state->getListAll(listName);
    if (!isRestart) {
        LogUtils::d(QStringLiteral("down ") + section + QStringLiteral(" suc，No restart required"));
        co_return;
    }
    LogUtils::d(QStringLiteral("down ") + section + QStringLiteral(" suc，restart machine"));
    for (qint64 id : ids) {
        const QString handle = HttpApi::printerIdMap().value(id);
        if (handle.isEmpty()) continue;
        co_await promise::getWriteData(handle, custom_instruction::doCommand(QStringLiteral("reset_printer")));
    }
    LogUtils::d(QStringLiteral("Restart command issued"));
}

} // namespace molv
