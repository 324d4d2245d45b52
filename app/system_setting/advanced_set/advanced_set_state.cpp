/*
 * Runs the page's file choice and its downloads over configuration sections taken at construction.
 * A download passes from download(), which copies the file into the cache, to fileDownLoad(),
 * which gives the session a request per printer and the hooks for the progress run that may
 * follow. isBusy() guards the start of both jobs, and busyChanged() is emitted around them so that
 * the page can follow. What must outlast the page, the printer requests and the restart after a
 * font, is static and works from its arguments or a fresh read of the configuration.
 */
#include "app/system_setting/advanced_set/advanced_set_state.h"

#include "app/request/http_api.h"
#include "app/request/promise.h"
#include "app/request/reconnect.h"
#include "app/system_setting/download/download_progress_run.h"
#include "app/system_setting/download/download_session.h"
#include "app/system_setting/navigation/console_session.h"
#include "app/tool/cache_utils.h"
#include "app/tool/codec/custom_instruction.h"
#include "app/tool/device/system_config.h"
#include "app/tool/file.h"
#include "app/tool/log.h"
#include "app/tool/log_utils.h"
#include "platform/core/translator.h"
#include "platform/engine/detach.h"
#include "platform/engine/nothing_to_do.h"

#include <QFileInfo>

namespace molv {

namespace {

using Json = nlohmann::ordered_json;

// Null, an array or a text becomes an empty object, so later lookups can count on having an
// object.
Json objectOr(Json value) {
    return value.is_object() ? std::move(value) : Json::object();
}

} // namespace

AdvancedSetState::AdvancedSetState(QObject* parent) : QObject(parent) {
    getUpdateParam();
    followSession();
}

AdvancedSetState::AdvancedSetState(const nlohmann::ordered_json& updateConfig, nlohmann::ordered_json fileConfig,
                                   QObject* parent)
    : QObject(parent), updateParam_(UpdateParam::fromJson(updateConfig)), fileConfig_(objectOr(std::move(fileConfig))) {
    followSession();
}

// The session's signal only prompts a new look: the flag sent on comes from isBusy(), so the page
// stays busy if its own file choice is still open when the session's requests end.
void AdvancedSetState::followSession() {
    // The buttons follow the session's downloads, also those of a page that went.
    connect(&ConsoleSession::current().downloads(), &DownloadSession::requestingChanged, this,
            [this] { emit busyChanged(isBusy()); });
}

// The session is asked too because its requests may have been started by an earlier page, whose
// own jobs this object cannot see.
bool AdvancedSetState::isBusy() const {
    return choice_.isRunning() || downloads_.isRunning() || ConsoleSession::current().downloads().isRequesting();
}

void AdvancedSetState::getUpdateParam() {
    updateParam_ = UpdateParam::fromJson(system_config::getUpdateConfig());
    fileConfig_ = objectOr(system_config::getFileConfig());
}

// A font or web file section that is missing or no object comes back as an empty object;
// isEnabled() finds no flag in it and the panel stays hidden.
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

// Kind 4 is kept in slot 3 of paths_. The call returns without opening a dialog when the number is
// unknown or something is already running.
QCoro::Task<void> AdvancedSetState::importFile(int kind) {
    const std::optional<Kind> chosen = advanced_set_rules::kindOf(kind);
    if (!chosen || isBusy()) return nothingToDo();
    // Told before the start: a dialog that answers at once ends the choice inside run().
    emit busyChanged(true);
    return choice_.run(file::importFile({}), [this, kind, at = index(*chosen)](QString path) {
        // An empty path leaves the earlier choice in place and the field unchanged.
        if (!path.isEmpty()) {
            paths_[at] = path;
            emit pathChosen(kind);
        }
        // Asked again and not simply sent as false, because a download of the session may still be
        // requesting.
        emit busyChanged(isBusy());
    });
}

QCoro::Task<void> AdvancedSetState::download(int kind) {
    const std::optional<Kind> chosen = advanced_set_rules::kindOf(kind);
    // A press during a run copies nothing into the cache.
    if (!chosen || isBusy()) return nothingToDo();
    const QString path = paths_[index(*chosen)];
    // The file may have been moved or deleted since it was chosen, so it is looked up again at the
    // press; a folder is refused as well.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        reports_.notice(molv::tr(QStringLiteral("fileNotExist")), Reports::Kind::failure);
        return nothingToDo();
    }
    const QString method = advanced_set_rules::methodFor(*chosen, section(*chosen));
    // Without a method the run refuses anyway ("setFileType"): no copy is left in the cache.
    const QString copy = method.isEmpty() ? QString() : CacheUtils::newCacheFile(path);
    return fileDownLoad(copy, advanced_set_rules::info(*chosen).type, method);
}

QCoro::Task<void> AdvancedSetState::fileDownLoad(QString path, QString type, QString method) {
    // Tested before the path because download() passes an empty path when it found no method. In
    // the other order the operator would be told to choose a file that is already chosen.
    if (method.isEmpty()) {
        reports_.notice(molv::tr(QStringLiteral("setFileType")), Reports::Kind::failure);
        return nothingToDo();
    }
    if (path.isEmpty()) {
        reports_.notice(molv::tr(QStringLiteral("chooseFile")), Reports::Kind::failure);
        return nothingToDo();
    }
    // Repeated here because this method can also be called directly, without the check in
    // download().
    if (isBusy()) return nothingToDo();
    // Finds the kind again from its type text, without regard to case. An unknown type is not
    // refused here; it goes on with an empty section.
    const advanced_set_rules::KindInfo* kind = nullptr;
    for (const auto& k : advanced_set_rules::kinds())
        if (k.type.compare(type, Qt::CaseInsensitive) == 0) kind = &k;
    // The section travels inside the item as a copy, so downAsyncTask() needs nothing from this
    // object.
    FirmwareDownload item{0, type, method, path, kind ? section(kind->kind) : Json::object()};
    // The shown list holds the rows of this run only: an earlier run's dialog has closed (it is
    // modal), and its rows live on in that run, whose hooks, relays of the download job that
    // started it, no longer reach this page once the next download starts.
    const std::function<void()> closed = downloads_.relay([this] { progressList_.clear(); });
    const std::function<void(int, const ProgressFile&)> moved =
        downloads_.relay([this](int row, const ProgressFile& file) {
            // Once the close hook has emptied the list, a late report has no row here and is
            // dropped.
            if (row < progressList_.size()) progressList_[row] = file;
        });
    DownloadSession::Follow follow;
    follow.type = type;
    follow.startNotice = molv::tr(QStringLiteral("AdvancedWaitTips"));
    // Captures the two relays and not this object, so building the hooks does not depend on the
    // page being there.
    follow.hooks = [closed, moved](const QList<qint64>&) {
        DownloadProgressRun::Hooks hooks;
        hooks.closeWhenAllEnded = false;
        // The restart needs no page: a font that ended restarts its printer also after the page went.
        hooks.rowEnded = [](int, const ProgressFile& file, DownloadProgressRun::Outcome outcome) {
            // A row that failed or is of another type restarts nothing. Case counts in this
            // comparison, unlike in the kind lookup above, so the type must arrive exactly as the
            // table spells it.
            if (outcome != DownloadProgressRun::Outcome::success || file.type != QLatin1String("font")) return;
            LogUtils::d(QStringLiteral("Down Font suc. check reStart. printerId is") + file.printerId);
            detach(restartPrinter(file.printerId));
        };
        hooks.closed = closed;
        hooks.rowMoved = moved;
        return hooks;
    };
    // reports_ is a member and goes with this object, so its address is handed over together with
    // the job's stillCounts().
    follow.notice = DownloadSession::noticeTo(&reports_, downloads_.stillCounts());
    // Stands after the last refusal, so a refused press never makes the buttons inert.
    emit busyChanged(true);
    return downloads_.run(ConsoleSession::current().downloads().send(std::move(item), &AdvancedSetState::downAsyncTask,
                                                                     std::move(follow)),
                          [this](QPointer<DownloadProgressRun> run) {
                              if (run) {
                                  // The rows and the run are stored before the signal, since a
                                  // receiver may read progressList() or progressRun() at once.
                                  // Without a run the earlier rows stay as they are and only the
                                  // busy state is told.
                                  progressList_ = run->rows();
                                  run_ = run;
                                  emit progressRunStarted(run_);
                              }
                              emit busyChanged(isBusy());
                          });
}

// The item is taken by value because the coroutine outlives the caller's argument while it waits.
// An accepted download gives a list with a single 0; a refused plan, another reply code or an
// exception gives an empty list, so the caller tells success by the list alone.
QCoro::Task<SinglePrinterTaskResult> AdvancedSetState::downAsyncTask(FirmwareDownload item) {
    SinglePrinterTaskResult result{item.id, {}};
    try {
        const QString handle = HttpApi::printerIdMap().value(item.id);
        // The plan is settled before the printer is addressed, so an incomplete "diy" section
        // sends nothing at all.
        const std::optional<tools_rules::DownloadPlan> plan =
            advanced_set_rules::downloadPlan(item.type, item.method, objectOr(item.section));
        if (!plan) {
            LogUtils::d(QStringLiteral("download refused: the diy section of ") + item.type +
                        QStringLiteral(" lacks one of its values or holds one of another type"));
            co_return result;
        }
        // Awaited before the file is sent; if it throws, the catch below ends this printer's
        // request and no file goes out.
        co_await promise::setDelayTime(handle);
        const Json reply = co_await promise::downLoadFile(handle, plan->type, plan->method, item.path,
                                                          plan->packageSize, plan->prefixEnable, plan->preMethod,
                                                          plan->downloadMethod, plan->binParam, plan->afterCmd);
        if (promise::isCodeZero(reply)) result.codes << 0;
    } catch (const std::exception& e) {
        log::debugLog(e);
        result.codes.clear();
    }
    co_return result;
}

// Reads the configuration itself because it is static and may run when the page and its
// fileConfig_ are gone. Each reason for not restarting is logged and ends the coroutine quietly.
QCoro::Task<void> AdvancedSetState::restartPrinter(QString handle) {
    const nlohmann::ordered_json fileParam = system_config::getFileConfig();
    if (!fileParam.is_object() || fileParam.empty()) {
        LogUtils::d(QStringLiteral("font config is null"));
        co_return;
    }
    const nlohmann::ordered_json isRestart =
        tools_rules::memberOf(tools_rules::memberOf(fileParam, "FontParam"), "isRestart");
    // A missing FontParam or isRestart ends here too, and so does a 1 or "true": only the JSON
    // value true asks for the restart.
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
