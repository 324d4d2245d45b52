/*
 * Manages the files stored on one selected printer and sends new ones to the printers of a
 * download. An operation takes the first printer of the shared batch, builds a command and runs it
 * as a job, whose completion updates the lists and selections and signals the page. Listing,
 * deleting and printing do nothing when several printers are selected, and for images on a receipt
 * printer they switch to a separate command set addressed by key number. A download passes its
 * checks, goes through the session's download object and ends in a delayed re-read of the list
 * and, if asked, a restart. The configurations must be loaded before the file type choices or the
 * receipt printer check give a meaningful answer.
 */
#include "app/system_setting/tools/tools_state.h"

#include "app/const/error_text.h"
#include "app/request/http_api.h"
#include "app/request/printer_name.h"
#include "app/request/promise.h"
#include "app/request/reconnect.h"
#include "app/system_setting/download/download_progress_run.h"
#include "app/system_setting/download/download_session.h"
#include "app/system_setting/navigation/console_session.h"
#include "app/tool/cache_utils.h"
#include "app/tool/codec/custom_instruction.h"
#include "app/tool/console.h"
#include "app/tool/device/system_config.h"
#include "app/tool/file.h"
#include "app/tool/json_read.h"
#include "app/tool/log.h"
#include "app/tool/log_utils.h"
#include "app/tool/regexp_utils.h"
#include "platform/core/translator.h"
#include "platform/engine/detach.h"
#include "platform/engine/nothing_to_do.h"
#include "platform/engine/settings.h"
#include "platform/engine/steady_timer.h"

#include <QFileInfo>

namespace molv {

namespace {

using Json = nlohmann::ordered_json;

// Passed by value, so the coroutine owns both strings and they outlive the caller's locals across
// the suspensions.
struct ListRead {
    QString handle;
    QString listName;
};

// Two steps in a fixed order: the first read is awaited and its result dropped, then the list
// variable is requested and that reply returned unparsed. Callers hand it to applyList, which
// checks the code.
QCoro::Task<Json> readList(ListRead read) {
    co_await promise::getReadData(read.handle, 1);
    co_return co_await promise::getResponseData(read.handle, custom_instruction::getVal(read.listName), true, 1);
}

// Stored names deleted one by one, then the list read again when asked, or when a delete's reply was
// lost, since only the printer knows then whether the name is still there.
struct Deletion {
    QString handle;
    QString listName;
    QStringList names;
    bool reread = false;
    std::function<void()> reading; // the read begins
};

// A name found in neither kept nor refused was deleted. listReply means something only when reread
// is true.
struct Deleted {
    QStringList kept; // names that cannot be sent: they stay on the printer
    QStringList refused; // names whose delete the printer did not take: they stay too
    QString reason; // the first refusal's message
    Json listReply; // the re-read's reply, when there was one
    bool reread = false; // the list was read again
};

// Works strictly one name at a time, and a failure moves on to the next name instead of ending the
// run. The parameter is the coroutine's own copy, so setting d.reread inside the loop affects this
// run alone.
QCoro::Task<Deleted> deleteNames(Deletion d) {
    Deleted out;
    for (const QString& name : d.names) {
        // The name is put into the command text, so an unsendable one is set aside before anything
        // is written for it.
        if (!custom_instruction::isSendableArgument(name)) {
            out.kept << name;
            continue;
        }
        const Json reply = co_await promise::getWriteData(
            d.handle, custom_instruction::doSpecialCommand(QStringLiteral("delete"), d.listName, name));
        if (!promise::isCodeZero(reply)) {
            // A null reply leaves the name's fate unknown. It is counted as refused for the
            // notice, and the re-read is forced even for a caller that did not ask for one, as
            // with fonts.
            if (reply.is_null()) d.reread = true;
            // Checked before the name is appended, so only the first refusal sets the reason. With
            // B and C both refused, the message is B's and the names are B, C.
            if (out.refused.isEmpty())
                out.reason = reply.is_null() ? molv::tr(QStringLiteral("openService"))
                                             : error_text::errorCode(tools_rules::memberOf(reply, "code"));
            out.refused << name;
            continue;
        }
        // Reached only for an accepted delete; the next name's command waits until this has ended.
        co_await promise::getResponseDataEOF(d.handle);
    }
    if (d.reread) {
        // Called before the read is awaited, so the page can change its busy label from deleting
        // to reading in time.
        if (d.reading) d.reading();
        ListRead read{d.handle, d.listName};
        out.listReply = co_await readList(std::move(read));
        out.reread = true;
    }
    co_return out;
}

} // namespace

ToolsState::ToolsState(QObject* parent) : QObject(parent) {
    // The labels are translated once, here, so they keep the language that was active when the
    // page state was built.
    imagePositionChoices_ = {{molv::tr(QStringLiteral("pos_left")), 0},
                             {molv::tr(QStringLiteral("pos_center")), 1},
                             {molv::tr(QStringLiteral("pos_right")), 2}};
    characterSetChoices_ = {{molv::tr(QStringLiteral("doubleByteAsianEncoding")), QStringLiteral("gbk")},
                            {molv::tr(QStringLiteral("Unicode(UTF-8)")), QStringLiteral("uft-8")}};
    sendFormatChoices_ = {{QStringLiteral("textFormat"), 1}, {QStringLiteral("hexFormat"), 2}};
    loadingModeChoices_ = {{molv::tr(QStringLiteral("method1")), QStringLiteral("gbk")},
                           {molv::tr(QStringLiteral("method2")), QStringLiteral("uft-8")}};
    // -1 means nothing is selected; selection() gives the same value for a list without an entry.
    for (const auto& kind : tools_rules::fileKinds()) selections_[kind.listName] = -1;
    // The down button follows the session's downloads, also those of a page that went.
    connect(&ConsoleSession::current().downloads(), &DownloadSession::requestingChanged, this, &ToolsState::changed);
}

// Asks the session rather than this object, so a download begun by an earlier page also counts.
bool ToolsState::isDownloading() const {
    return ConsoleSession::current().downloads().isRequesting();
}

void ToolsState::busyOn(const QString& label) {
    reports_.busy(label);
}

// Leaves the reports alone unless they are in a busy phase, so it may be called on a path where
// that phase has already ended.
void ToolsState::busyOff() {
    if (reports_.isBusy()) reports_.idle();
}

// A stored name goes into a command as a quoted argument: one that could end it is refused with a
// notice naming the list it was read into.
bool ToolsState::sendableName(const QString& listName, const QString& name) {
    if (custom_instruction::isSendableArgument(name)) return true;
    // A list without a file kind gives null here, and the notice then shows the raw list name.
    const tools_rules::FileKind* kind = tools_rules::kindByList(listName);
    reports_.notice((kind ? molv::tr(kind->key) : listName) + QStringLiteral(": ") +
                        molv::tr(QStringLiteral("commandValueRefused")),
                    Reports::Kind::failure);
    return false;
}

text_print::TextPrintInput ToolsState::textPrintInput() const {
    const QString fonts = QStringLiteral("fonts");
    const QStringList names = list(fonts);
    const int chosen = selection(fonts);
    // The stored index is not checked when it is set, so it is checked here; -1 or an index past
    // the end gives an empty font name, which is left to the input check to judge.
    return {chosen >= 0 && chosen < names.size() ? names[chosen] : QString(), testText_, chosenCharacterSet_,
            functionConfig_};
}

// The input is a copy taken at the press, so later edits on the page do not change what is
// printed. Nothing becomes busy until the checks have passed.
QCoro::Task<void> ToolsState::testTextPrint(text_print::TextPrintInput input) {
    if (HttpApi::batchIdsList().size() > 1) return nothingToDo();
    if (const QString missing = text_print::missingInput(input); !missing.isEmpty()) {
        reports_.notice(molv::tr(missing), Reports::Kind::failure);
        return nothingToDo();
    }
    reports_.busy(molv::tr(QStringLiteral("writing")));
    return files_.run(text_print::printOnFirst(std::move(input)), [this](std::optional<text_print::PrintOutcome> out) {
        // Comes first so that the busy phase ends on every outcome, including the one without a
        // printer, which returns on the next step.
        busyOff();
        // No printer left: the re-open has told which it dropped.
        if (!out) return;
        if (promise::isCodeZero(out->result))
            reports_.notice(molv::tr(QStringLiteral("writeSuccess")), Reports::Kind::success);
        else
            reports_.notice(namedNotice(out->id, json_read::textOrEmpty(out->result, "msg")), Reports::Kind::failure);
    });
}

// The file configuration has to be read first, because the loop filters the kinds by it. Clearing
// the choices lets this be called again without doubled entries. No signal is sent from here.
void ToolsState::initState() {
    getFileParam();
    getFunctionParam();
    fileTypeChoices_.clear();
    for (const auto& kind : tools_rules::fileKinds())
        if (tools_rules::isEnabled(fileConfig_, kind)) fileTypeChoices_.append({molv::tr(kind.key), kind.fileType});
}

void ToolsState::getFileParam() {
    fileConfig_ = system_config::getFileConfig();
    // Anything but an object becomes an empty object, so later member lookups can rely on the
    // type.
    if (!fileConfig_.is_object()) fileConfig_ = nlohmann::ordered_json::object();
    fileManageShown_ = false;
    // One enabled kind is enough to show the file management part.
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

// Both ends are checked because select() stores any index and a list can shrink after a selection
// was made.
std::optional<QString> ToolsState::selectedName(const QString& listName) const {
    const QStringList names = lists_.value(listName);
    const int index = selection(listName);
    if (index < 0 || index >= names.size()) return std::nullopt;
    return names[index];
}

// None means that the batch is empty. A printer id without an entry in the map gives an empty
// handle instead, which is not the same as none.
std::optional<QString> ToolsState::firstHandle() const {
    if (HttpApi::batchIdsList().isEmpty()) return std::nullopt;
    return HttpApi::printerIdMap().value(HttpApi::batchIdsList().first());
}

int ToolsState::printerCount() const {
    return int(HttpApi::batchIdsList().size());
}

// False for an empty batch as well, so callers still have to check firstHandle().
bool ToolsState::manyPrinters() const {
    return HttpApi::batchIdsList().size() > 1;
}

// Takes a list name, as from getListAll, or a file type, as from downFileManage, so two spellings
// of the image type pass. Both the type and the configured FunctionType must match: "bitmaps" with
// 9 is true, while "fonts" with 9 or "bitmaps" with another number is false.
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
    if (busy_) return nothingToDo();
    // Set before the dialog opens and cleared first in the completion, so a second press cannot
    // open another dialog and every result frees the page again.
    busy_ = true;
    return choice_.run(file::importFile({}), [this](QString path) {
        busy_ = false;
        // Only the last path component is tested: for /data/图/logo.bmp that is logo.bmp, whatever
        // the folder is called. A refused name leaves the earlier choice in place.
        if (!path.isEmpty() && RegExpUtils::containsChineseOrSpecialCharacters(QFileInfo(path).fileName())) {
            reports_.notice(molv::tr(QStringLiteral("chooseFileNameError")), Reports::Kind::failure);
            return;
        }
        // An empty path, as when no file was picked, keeps the earlier choice.
        if (!path.isEmpty()) chosenFilePath_ = path;
        emit changed();
    });
}

// A null reply changes nothing and tells nothing, and a non-zero code gives a notice and keeps the
// old rows. Only a zero code replaces the list and signals the page.
void ToolsState::applyList(const QString& listName, const Json& reply) {
    if (reply.is_null()) return;
    if (!promise::isCodeZero(reply)) {
        reports_.notice(error_text::errorCode(tools_rules::memberOf(reply, "code")), Reports::Kind::failure);
        return;
    }
    lists_[listName] = tools_rules::parseStoredList(listName, json_read::textOrEmpty(reply, "data"));
    // The old index referred to the old rows and could point at a different file in the new ones.
    resetSelectedIndex(listName);
    emit changed();
}

QCoro::Task<void> ToolsState::getListAll(QString listName) {
    if (manyPrinters()) return nothingToDo();
    const std::optional<QString> handle = firstHandle();
    if (!handle) return nothingToDo();
    // Receipt printer images have their own listing command and reply format, and this path shows
    // no busy label.
    if (checkPrintIsPos(listName)) return getPosMachineImg(*handle);
    busyOn(molv::tr(QStringLiteral("reading")));
    return files_.run(readList({*handle, listName}), [this, listName](Json reply) {
        // The busy phase ends before the reply is applied, so a failure notice from applyList
        // comes after it.
        busyOff();
        applyList(listName, reply);
    });
}

QCoro::Task<void> ToolsState::deleteAll(QString listName) {
    if (manyPrinters()) return nothingToDo();
    const std::optional<QString> handle = firstHandle();
    if (!handle) return nothingToDo();
    busyOn(molv::tr(QStringLiteral("deleting")));
    if (checkPrintIsPos(listName)) {
        // Detached: the busy label ends right away while the delete goes on, and the list is
        // refreshed later by the key read that follows the delete.
        detach(delAllPostMachineImg(*handle));
        busyOff();
        return nothingToDo();
    }
    const bool fonts = listName == QLatin1String("fonts");
    // The names are copied as the list stands now. Fonts are not read again by default, since
    // their remaining rows can be worked out from the result; other lists ask the printer.
    Deletion deletion{*handle, listName, lists_.value(listName), !fonts,
                      files_.relay([this] { busyOn(molv::tr(QStringLiteral("reading"))); })};
    // Taken before the job starts, because the batch may have changed by the time the notice names
    // the printer.
    const qint64 id = HttpApi::batchIdsList().first();
    return files_.run(deleteNames(std::move(deletion)), [this, id, listName, fonts](Deleted deleted) {
        // Called for its notice alone; the first unsendable name stands for all of them.
        if (!deleted.kept.isEmpty()) sendableName(listName, deleted.kept.first());
        deleteRefused(id, deleted.refused, deleted.reason);
        // Names that cannot be sent or whose delete was refused stay on the printer, and so in the
        // list of fonts.
        if (fonts && !deleted.reread) {
            // With fonts A, B, C where only B is refused, the list becomes B. Unsendable names
            // come before refused ones, so the order may differ from the earlier list.
            lists_[listName] = deleted.kept + deleted.refused;
            resetSelectedIndex(listName);
            emit changed();
        } else {
            // Sent separately because applyList gives no signal when the reply is null or carries
            // an error.
            emit changed();
            applyList(listName, deleted.listReply);
        }
        busyOff();
    });
}

void ToolsState::deleteRefused(qint64 id, const QStringList& names, const QString& reason) {
    if (names.isEmpty()) return;
    // The inner call joins the file names with the reason, the outer one puts that under the
    // printer.
    reports_.notice(namedNotice(id, namedNotice(names, reason)), Reports::Kind::failure);
}

// Several printers or none end silently; a missing selection or an unusable image key gives a
// notice. posKey is set only for a receipt printer's image, so callers choose the command set by
// testing it.
std::optional<ToolsState::SelectedFile> ToolsState::selectedFile(const QString& listName) {
    if (manyPrinters()) return std::nullopt;
    const std::optional<QString> handle = firstHandle();
    if (!handle) return std::nullopt;
    const std::optional<QString> name = selectedName(listName);
    if (!name) {
        reports_.notice(molv::tr(QStringLiteral("noFileSelect")), Reports::Kind::failure);
        return std::nullopt;
    }
    SelectedFile file{*handle, *name, std::nullopt};
    if (checkPrintIsPos(listName)) {
        // These commands address an image by number, so the listed name has to convert to a key
        // before anything is sent.
        file.posKey = tools_rules::imageKeyNumber(*name);
        if (!file.posKey) {
            reports_.notice(molv::tr(QStringLiteral("imageKeyInvalid")), Reports::Kind::failure);
            return std::nullopt;
        }
    }
    return file;
}

QCoro::Task<void> ToolsState::deleteSelect(QString listName) {
    const std::optional<SelectedFile> file = selectedFile(listName);
    if (!file) return nothingToDo();
    const QString handle = file->handle;
    const QString name = file->name;
    if (file->posKey) {
        detach(delAppointPostMachineImg(*file->posKey, handle));
        return nothingToDo();
    }
    // Comes after the image branch, because those commands carry the key number and not the name.
    if (!sendableName(listName, name)) return nothingToDo();
    busyOn(molv::tr(QStringLiteral("deleting")));
    const bool fonts = listName == QLatin1String("fonts");
    // The name has already passed the same check that deleteNames makes, so kept stays empty here
    // and the completion does not look at it.
    Deletion deletion{
        handle, listName, {name}, !fonts, files_.relay([this] { busyOn(molv::tr(QStringLiteral("reading"))); })};
    const qint64 id = HttpApi::batchIdsList().first();
    return files_.run(deleteNames(std::move(deletion)), [this, id, listName, name, fonts](Deleted deleted) {
        deleteRefused(id, deleted.refused, deleted.reason);
        if (fonts && !deleted.reread) {
            // By name: the list may have been read again while the printer worked.
            if (deleted.refused.isEmpty()) lists_[listName].removeOne(name);
            emit changed();
        } else {
            applyList(listName, deleted.listReply);
        }
        busyOff();
    });
}

QCoro::Task<void> ToolsState::printSelect(QString listName) {
    const std::optional<SelectedFile> file = selectedFile(listName);
    if (!file) return nothingToDo();
    const QString handle = file->handle;
    const QString name = file->name;
    if (file->posKey) {
        // The position is passed by value, so changing it afterwards does not affect this print.
        detach(printPostMachineImg(*file->posKey, handle, imagePosition_));
        return nothingToDo();
    }
    if (!sendableName(listName, name)) return nothingToDo();
    busyOn(molv::tr(QStringLiteral("printing")));
    return files_.run(
        promise::getWriteData(handle, custom_instruction::doSpecialCommand(QStringLiteral("print"), listName, name)),
        [this](const Json&) { busyOff(); });
}

QCoro::Task<void> ToolsState::autoLabel() {
    if (manyPrinters()) return nothingToDo();
    const std::optional<QString> handle = firstHandle();
    if (!handle) return nothingToDo();
    return files_.run(promise::getWriteData(
                          *handle, custom_instruction::setVal(QStringLiteral("autoform_switch"), QStringLiteral("on"))),
                      [](const Json&) {});
}

// Unlike applyList this gives no notice: an error code or data that does not parse as keys leaves
// the shown images as they were.
void ToolsState::applyImageKeys(const Json& reply) {
    if (!promise::isCodeZero(reply)) return;
    const std::optional<QStringList> keys = tools_rules::parseImageKeys(json_read::textOrEmpty(reply, "data"));
    if (!keys) return;
    lists_[QStringLiteral("bitmaps")] = *keys;
    resetSelectedIndex(QStringLiteral("bitmaps"));
    emit changed();
}

void ToolsState::readImageKeys(const QString& handle) {
    // Detached because the callers are plain completion callbacks, which cannot await the read.
    detach(getPosMachineImg(handle));
}

QCoro::Task<void> ToolsState::getPosMachineImg(QString handle) {
    return files_.run(promise::getResponseDataOld(handle, QLatin1String(tools_rules::kListImageKeys)),
                      [this](Json reply) { applyImageKeys(reply); });
}

// The keys are read again whatever the delete's reply was, so the rows follow what the printer
// reports and not what was asked of it.
QCoro::Task<void> ToolsState::delAllPostMachineImg(QString handle) {
    return files_.run(promise::getWriteData(handle, QLatin1String(tools_rules::kDeleteAllImages)),
                      [this, handle](const Json&) { readImageKeys(handle); });
}

QCoro::Task<void> ToolsState::delAppointPostMachineImg(int key, QString handle) {
    return files_.run(promise::getWriteData(handle, tools_rules::deleteImageCommand(key)),
                      [this, handle](const Json&) { readImageKeys(handle); });
}

QCoro::Task<void> ToolsState::printPostMachineImg(int key, QString handle, tools_rules::ImagePosition position) {
    return files_.run(promise::getWriteData(handle, tools_rules::printImageCommand(key, position)), [](const Json&) {});
}

// The checks run from the type to the file to a running download, and nothing is created before
// all have passed. The hooks are built here but called later by the run, possibly after this page
// is gone.
QCoro::Task<void> ToolsState::downFileManage() {
    LogUtils::d(QStringLiteral("_downFileManage"));
    if (!chosenFileType_) {
        reports_.notice(molv::tr(QStringLiteral("chooseFileType")), Reports::Kind::failure);
        return nothingToDo();
    }
    if (chosenFilePath_.isEmpty()) {
        reports_.notice(molv::tr(QStringLiteral("chooseFile")), Reports::Kind::failure);
        return nothingToDo();
    }
    // A type without a matching kind ends the press without a notice.
    const tools_rules::FileKind* found = tools_rules::kindByFileType(*chosenFileType_);
    if (!found) return nothingToDo();
    const tools_rules::FileKind kind = *found;
    const Json section = tools_rules::memberOf(fileConfig_, kind.section.toStdString());
    // The button is off while a download's requests are under way; a press that comes anyway
    // starts nothing beside them.
    if (isDownloading()) return nothingToDo();
    // The id is only a placeholder: downAsyncTask finds the handle by it, so it must hold a real
    // printer id by then. A section that is not an object is planned as an empty one.
    FileDownload item{0, kind.section, chosenFilePath_, checkPrintIsPos(*chosenFileType_),
                      tools_rules::downloadPlan(kind, section.is_object() ? section : Json::object())};
    // The id list stays empty here and is filled in the hooks once the run's printers are known.
    const AfterDownload after{kind.section, kind.listName, tools_rules::restartAsked(section), {}};
    // The shown rows are the newest run's: the run's hooks are relays of the download job that starts
    // it, so the next download ends what the earlier one told this page.
    const std::function<void()> closed = downloads_.relay([this] { progressList_.clear(); });
    const std::function<void(int, const ProgressFile&)> moved =
        downloads_.relay([this](int row, const ProgressFile& file) {
            // Closing the dialog empties the rows while the run may still report, so a late row
            // index can lie past the end and is dropped.
            if (row < progressList_.size()) progressList_[row] = file;
        });
    // The re-read is one of the page's file jobs: it happens while the page lives, also after a newer
    // run began. The restart needs no page.
    const ReRead reread = files_.relay([this](QString listName, std::optional<QCoro::Task<void>>* reading) {
        // The task is handed back through the pointer, so the caller can wait for the read to
        // finish. When the relay has gone quiet the optional stays empty.
        reading->emplace(getListAll(listName));
    });
    DownloadSession::Follow follow;
    // Captures copies and relays but not the page itself, so it can be called after the page was
    // destroyed.
    follow.hooks = [after, closed, moved, reread](const QList<qint64>& ids) {
        DownloadProgressRun::Hooks hooks;
        // The dialog may close once no row is in progress; an empty list of rows also allows it.
        hooks.mayClose = [](const QList<ProgressFile>& rows) {
            return std::none_of(rows.begin(), rows.end(), [](const ProgressFile& f) { return f.inProgress; });
        };
        hooks.closed = closed;
        hooks.rowMoved = moved;
        AfterDownload sent = after;
        sent.ids = ids;
        hooks.allEnded = [sent, reread] {
            if (sent.listName == QLatin1String("bitmaps")) LogUtils::d(QStringLiteral("down img suc，get all img 1"));
            // Detached, because the hook is an ordinary function and the pause, re-read and
            // restart take time.
            detach(getALlAndRestart(sent, reread));
        };
        return hooks;
    };
    follow.notice = DownloadSession::noticeTo(&reports_, downloads_.stillCounts());
    return downloads_.run(
        ConsoleSession::current().downloads().send(std::move(item), &ToolsState::downAsyncTask, std::move(follow)),
        [this](QPointer<DownloadProgressRun> run) {
            if (!run) return;
            // A snapshot of the starting rows; after this the rowMoved relay keeps them current.
            progressList_ = run->rows();
            run_ = run;
            emit progressRunStarted(run_);
        });
}

// Success is a single 0 in codes, and every other ending leaves codes empty: a missing plan, a
// failed copy, a non-zero reply or an exception. Static and given its own item, it does not depend
// on the page.
QCoro::Task<SinglePrinterTaskResult> ToolsState::downAsyncTask(FileDownload item) {
    SinglePrinterTaskResult result{item.id, {}};
    try {
        const QString handle = HttpApi::printerIdMap().value(item.id);
        // Tested before the image branch, so a receipt printer's image is refused too when the
        // section gives no plan, although its transfer does not use the plan's values.
        if (!item.plan) {
            LogUtils::d(QStringLiteral("download refused: the FunctionType of ") + item.section +
                        QStringLiteral(" has no download method"));
            co_return result;
        }
        co_await promise::setDelayTime(handle);
        // Made anew in each call, so every printer's transfer reads its own copy and not the
        // operator's file.
        const QString copy = CacheUtils::newDownloadCacheFile(item.path);
        if (copy.isEmpty()) {
            LogUtils::d(QStringLiteral("download refused: the file could not be copied into the cache"));
            co_return result;
        }
        Json reply;
        if (item.isPos) {
            reply = co_await promise::downLoadPosImageFile(handle, copy);
        } else {
            const tools_rules::DownloadPlan& plan = *item.plan;
            reply = co_await promise::downLoadFile(handle, plan.type, plan.method, copy, plan.packageSize,
                                                   plan.prefixEnable, plan.preMethod, plan.downloadMethod,
                                                   plan.binParam, plan.afterCmd);
        }
        if (promise::isCodeZero(reply)) result.codes << 0;
    } catch (const std::exception& e) {
        log::debugLog(e);
        result.codes.clear();
    }
    co_return result;
}

// Static with parameters by value, so it can finish without the page. The order is pause, re-read,
// restart, and only the re-read depends on the page.
QCoro::Task<void> ToolsState::getALlAndRestart(AfterDownload after, ReRead reread) {
    LogUtils::d(QStringLiteral("down ") + after.section + QStringLiteral(" suc，get all img"));
    // The delay comes from the settings under its key, with 900 ms given as the default.
    co_await pauseAtLeast(Settings::instance().timeoutMs(QLatin1String(kRereadDelay), kRereadDelayMs));
    // A page that went, or no printer left selected: nothing to show the list on.
    if (reread && !HttpApi::batchIdsList().isEmpty()) {
        std::optional<QCoro::Task<void>> reading;
        reread(after.listName, &reading);
        // Awaited so that the reset commands go out only after the re-read has ended; a printer
        // that restarts in between could not answer it.
        if (reading) co_await std::move(*reading);
    }
    if (!after.isRestart) {
        LogUtils::d(QStringLiteral("down ") + after.section + QStringLiteral(" suc，No restart required"));
        co_return;
    }
    LogUtils::d(QStringLiteral("down ") + after.section + QStringLiteral(" suc，restart machine"));
    // Goes through the printers of this run and not the current batch, which may have changed
    // meanwhile.
    for (qint64 id : after.ids) {
        // Looked up only now, since a printer may have dropped out during the waits; an empty
        // handle skips that printer and the rest still restart.
        const QString handle = HttpApi::printerIdMap().value(id);
        if (handle.isEmpty()) continue;
        co_await promise::getWriteData(handle, custom_instruction::doCommand(QStringLiteral("reset_printer")));
    }
    LogUtils::d(QStringLiteral("Restart command issued"));
}

} // namespace molv
