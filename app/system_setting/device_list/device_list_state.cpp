#include "app/system_setting/device_list/device_list_state.h"

#include "app/authentication/current_user.h"
#include "app/channel/ai_channel.h"
#include "app/const/error_text.h"
#include "app/isolate/check_status.h"
#include "app/orm/creat_prisma.h"
#include "app/request/http_api.h"
#include "app/request/printer_name.h"
#include "app/request/promise.h"
#include "app/request/read_device_info.h"
#include "app/request/reconnect.h"
#include "app/src/generated/prisma/app_prisma_client.h"
#include "app/tool/codec/custom_instruction.h"
#include "app/tool/codec/printer_status.h"
#include "app/tool/codec/read_data.h"
#include "app/tool/json_read.h"
#include "app/tool/log.h"
#include "app/tool/log_utils.h"
#include "app/tool/redact.h"
#include "app/widgets/dialog/dialog_support.h"
#include "platform/core/translator.h"
#include "platform/engine/detach.h"
#include "platform/engine/nothing_to_do.h"

#include <QCoroTimer>
#include <QHash>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace molv {
namespace {

using Json = nlohmann::ordered_json;

// Ids as the log shows a list: "[3, 7]".
QString idList(const QList<qint64>& ids) {
    QStringList parts;
    parts.reserve(ids.size());
    for (const qint64 id : ids) parts.append(QString::number(id));
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// The user's group ids; parts that are not integers are skipped.
std::vector<std::int64_t> userGroupIds() {
    std::vector<std::int64_t> ids;
    const auto& user = currentUser();
    if (!user) return ids;
    for (const QString& part : user->groupIds.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = part.trimmed().toLongLong(&ok);
        if (ok) ids.push_back(id);
    }
    return ids;
}

// A code that is missing, not a whole number or wider than an int is no success.
int replyCode(const Json& reply) {
    return json_read::int32(reply, "code").value_or(-1);
}

QString replyText(const Json& reply, const char* key) {
    return json_read::textOrEmpty(reply, key);
}

// The rows of the ticked ids in tick order; an id whose printer has no row (deleted meanwhile) is
// skipped and logged.
QList<Item> tickedItems(const QList<qint64>& ids) {
    QList<Item> items;
    for (const qint64 id : ids) {
        try {
            items.append(getPrinterInfoById(id, HttpApi::printerAllList()));
        } catch (const PrinterLookupError& e) {
            LogUtils::d(QStringLiteral("e:") + QString::fromUtf8(e.what()));
            log::debugLog(e);
        }
    }
    return items;
}

struct RowsRead {
    bool failed = false;
    std::vector<TbGroup> groups;
    std::vector<TbDevice> devices;
};

QCoro::Task<RowsRead> readRows(std::vector<std::int64_t> ids) {
    RowsRead read;
    try {
        if (!ids.empty()) {
            const std::shared_ptr<AppPrismaClient> client = dialog_support::storeClient();
            TbGroupWhereInput groupWhere;
            groupWhere.id = IntFilter{ids};
            read.groups = co_await client->tbGroup().findMany(groupWhere);
            TbDeviceWhereInput deviceWhere;
            deviceWhere.groupId = IntFilter{ids};
            read.devices = co_await client->tbDevice().findMany(deviceWhere);
        }
    } catch (const std::exception& e) {
        log::debugLog(dialog_support::storeFailure(QStringLiteral("DeviceList: the printers could not be read"), e));
        read.failed = true;
    }
    co_return read;
}

// What a refresh's check tells its owner when it ends: whether it failed; the owner hands back the
// read of the rows it started, which the refresh waits for.
using AfterCheck = std::function<void(bool failed, std::optional<QCoro::Task<void>>& load)>;

QCoro::Task<void> checkConnections(AfterCheck afterCheck) {
    bool failed = false;
    try {
        co_await check_status::openIsolate();
    } catch (const std::exception& e) {
        // The rows are read all the same: an emptied table would say that there are none.
        LogUtils::d(QStringLiteral("***refresh*** ") + redact::errorText(QString::fromUtf8(e.what())));
        log::debugLog(e);
        failed = true;
    }
    std::optional<QCoro::Task<void>> load;
    afterCheck(failed, load);
    if (load) co_await std::move(*load);
}

// Deletes the printers' rows, then closes their handles; false, with every handle still open, when
// the store refused: the printers stay connected and selected on handles that work.
QCoro::Task<bool> deletePrinters(QList<qint64> ids, QStringList handles) {
    TbDeviceWhereInput where;
    where.id = IntFilter{std::vector<std::int64_t>(ids.begin(), ids.end())};
    try {
        const std::shared_ptr<AppPrismaClient> client = dialog_support::storeClient();
        co_await client->tbDevice().deleteMany(where);
    } catch (const std::exception& e) {
        log::debugLog(dialog_support::storeFailure(QStringLiteral("DeviceList: the delete of printers stopped"), e));
        co_return false;
    }
    for (const QString& handle : handles) co_await promise::printerClose(handle);
    co_return true;
}

// What a connect tells its owner while it runs; each step reaches the owner only while the connect
// still counts.
struct OpenSteps {
    // The printer is open with this handle and status; taken says whether the device state holds it.
    std::function<void(qint64 id, QString handle, QString status, bool& taken)> opened;
    // A printer's status read ended, with an answer or not.
    std::function<void(qint64 id, bool read)> statusRead;
    // The printer's result row, in the order the printers end.
    std::function<void(InfoItem row)> row;
};

// The status of an opened printer: its decoded status up to the first ",", "connected" for a normal
// one or when it cannot be read.
QCoro::Task<QString> readPrinterStatus(qint64 id, QString handle,
                                       std::function<void(qint64 id, bool read)> statusRead) {
    if (handle.isEmpty()) co_return QString();
    const Json reply = co_await promise::getResponseData(
        handle, custom_instruction::getVal(QStringLiteral("printer_status")), true, 1);
    const bool read = reply.is_object() && replyCode(reply) == 0;
    statusRead(id, read);
    if (!read) co_return QStringLiteral("connected");
    const QString status = printer_info::shortStatus(
        printer_info::analysisPrinterStatusValue(replyText(reply, "data"), printer_info::keyTranslate()));
    LogUtils::d(QStringLiteral("***readPrinterStatus*** printStatus->") + status);
    const bool normal = status.isEmpty() || status == QLatin1String("normal") || status == QLatin1String("connected");
    // Stored as the key, so that the table shows it in the language of the moment.
    co_return normal ? QStringLiteral("connected") : status;
}

QCoro::Task<void> openPrinter(Item item, OpenSteps steps) {
    const qint64 id = item.deviceRecord.id;
    const QString name = item.deviceRecord.name;
    QString handle;
    InfoItem row;
    try {
        LogUtils::d(QStringLiteral("********openAsyncTask******** check service ") + name);
        if (!(co_await AiChannel::instance().getServiceStatus())) co_await AiChannel::instance().InstallService();
        LogUtils::d(QStringLiteral("********openAsyncTask******** open ") + name);
        const Json reply = co_await promise::printerOpen(reconnect::deviceRecordJson(item.deviceRecord));
        const int code = reply.is_object() ? replyCode(reply) : -1;
        const std::optional<QString> opened = promise::openedHandle(reply);
        if (!reply.is_object()) {
            row = InfoItem{name, molv::tr(QStringLiteral("openService"))};
        } else if (code != 0 && code != 715) {
            row = InfoItem{name, error_text::errorCode(json_read::member(reply, "code"))};
        } else if (!opened) {
            // Whatever its code says, an open without a handle opened nothing this connect can use.
            LogUtils::d(QStringLiteral("********openAsyncTask******** open gave no handle ") + name);
            row = InfoItem{name, molv::tr(QStringLiteral("openNoHandle"))};
        } else {
            handle = *opened;
            co_await promise::setDelayTime(handle);
            LogUtils::d(QStringLiteral("********openAsyncTask******** read version ") + name);
            const SnVersion version = co_await read_data::getSnVersion(item.deviceRecord.model, handle);
            if (version.version.isEmpty()) {
                LogUtils::d(QStringLiteral("********openAsyncTask******** get Version fail,then close printer"));
                detach(promise::printerClose(handle));
                handle.clear();
                row = InfoItem{name, molv::tr(QStringLiteral("获取版本号失败"))};
            } else {
                const std::shared_ptr<AppPrismaClient> client = dialog_support::storeClient();
                TbDeviceUpdateInput data;
                data.version = NullableStringFieldUpdateOperationsInput{version.version};
                for (int attempt = 0; attempt < 3; ++attempt) {
                    QString failure;
                    try {
                        co_await client->tbDevice().update(data, TbDeviceWhereUniqueInput{id});
                    } catch (const std::exception& e) {
                        failure = redact::errorText(QString::fromUtf8(e.what()));
                    }
                    if (failure.isEmpty()) break;
                    LogUtils::d(QStringLiteral("********openAsyncTask******** Start Update DB err :") + failure);
                }
                const QString status = co_await readPrinterStatus(id, handle, steps.statusRead);
                bool taken = false;
                steps.opened(id, handle, status, taken);
                if (!taken) {
                    // Opened for a connect that no longer counts (its session ended): it belongs to
                    // nobody now.
                    detach(promise::printerClose(handle));
                    co_return;
                }
                handle.clear();
                row = InfoItem{name, molv::tr(QStringLiteral("connectSuccess"))};
                log::debugLog(name + row.msg);
            }
        }
    } catch (const std::exception& e) {
        LogUtils::d(QStringLiteral("********openAsyncTask******** catch err------------- ") +
                    redact::errorText(QString::fromUtf8(e.what())));
        // A printer this task opened is not left open behind a failed connect.
        if (!handle.isEmpty()) detach(promise::printerClose(handle));
        // The error's own text is the developer's: the log above has it.
        row = InfoItem{name, molv::tr(QStringLiteral("connectFailed"))};
    }
    steps.row(row);
}

// The printers open side by side, all of them. Their starts are spread over turns of the event
// loop: the first steps of a thousand opens in one turn would hold the window for a moment.
constexpr int kOpenStartsPerTurn = 16;

QCoro::Task<void> openPrinters(QList<Item> items, OpenSteps steps) {
    std::vector<QCoro::Task<void>> tasks;
    for (const Item& item : items) {
        if (!tasks.empty() && tasks.size() % kOpenStartsPerTurn == 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        tasks.push_back(openPrinter(item, steps));
    }
    for (auto& task : tasks) co_await std::move(task);
}

struct ToClose {
    qint64 id = 0;
    QString name;
    QString handle;
};

struct CloseSteps {
    // The service answered the close: the printer leaves the device state.
    std::function<void(qint64 id)> closed;
    std::function<void(InfoItem row)> row;
};

QCoro::Task<void> closePrinter(ToClose printer, CloseSteps steps) {
    if (printer.handle.isEmpty()) co_return;
    LogUtils::d(QStringLiteral("********closeAsyncTask******** close ") + printer.name);
    const Json reply = co_await promise::printerClose(printer.handle);
    if (!reply.is_object()) {
        steps.row(InfoItem{printer.name, molv::tr(QStringLiteral("openService"))});
        co_return;
    }
    steps.closed(printer.id);
    const int code = replyCode(reply);
    steps.row(InfoItem{printer.name, code == 0 ? molv::tr(QStringLiteral("closeSuccess"))
                                               : error_text::errorCode(json_read::member(reply, "code"))});
}

QCoro::Task<void> closePrinters(QList<ToClose> printers, CloseSteps steps) {
    std::vector<QCoro::Task<void>> tasks;
    for (const ToClose& printer : printers) tasks.push_back(closePrinter(printer, steps));
    for (auto& task : tasks) co_await std::move(task);
}

} // namespace

DeviceListState& DeviceListState::instance() {
    static DeviceListState* state = [] {
        auto* s = new DeviceListState;
        session_reset::addHook([s] { s->reset(); });
        return s;
    }();
    return *state;
}

QList<qint64> DeviceListState::shownIds() const {
    QList<qint64> ids;
    for (const Group& group : groups_) ids.append(group.ids);
    return ids;
}

QCoro::Task<void> DeviceListState::getDeviceList() {
    LogUtils::d(QStringLiteral("***_getDeviceList*** Start"));
    return loads_.run(readRows(userGroupIds()), [this](RowsRead read) {
        if (read.failed) {
            // The table stays as it was; the operator must not take it for the store's answer.
            reports_.notice(molv::tr(QStringLiteral("storeReadFailed")), Reports::Kind::failure);
            return;
        }
        applyLoad(std::move(read.groups), std::move(read.devices));
    });
}

void DeviceListState::applyLoad(std::vector<TbGroup> groupRows, std::vector<TbDevice> deviceRows) {
    LogUtils::d(QStringLiteral(" ***_getDeviceList*** connect Id is ----------> ") + idList(HttpApi::connectIdsList()));
    // Sets, not list searches: a fleet has thousands of rows.
    const QSet<qint64> connectedIds(HttpApi::connectIdsList().begin(), HttpApi::connectIdsList().end());
    QList<Item> all;
    all.reserve(qsizetype(deviceRows.size()));
    QStringList lines;
    lines.reserve(qsizetype(deviceRows.size()));
    for (TbDevice& row : deviceRows) {
        lines.append(QStringLiteral("device.id ----------> ") + QString::number(row.id) +
                     (connectedIds.contains(row.id) ? QStringLiteral(" connected ---> true")
                                                    : QStringLiteral(" connected ---> false")));
        Item item;
        item.deviceRecord = std::move(row);
        all.append(std::move(item));
    }
    LogUtils::d(lines);
    // The device state makes each row's status and tick from what it holds.
    device_state::replaceRows(std::move(all));
    groups_.clear();
    QHash<qint64, qsizetype> groupAt;
    for (const TbGroup& row : groupRows) {
        groupAt.insert(row.id, groups_.size());
        groups_.append(Group{row.id, row.name, {}});
    }
    // Each group's list is allocated once.
    QList<qsizetype> sizes(groups_.size(), 0);
    for (const Item& item : HttpApi::printerAllList())
        if (const auto at = groupAt.constFind(item.deviceRecord.groupId); at != groupAt.cend()) ++sizes[*at];
    for (qsizetype g = 0; g < groups_.size(); ++g) groups_[g].ids.reserve(sizes[g]);
    for (const Item& item : HttpApi::printerAllList())
        if (const auto at = groupAt.constFind(item.deviceRecord.groupId); at != groupAt.cend())
            groups_[*at].ids.append(item.deviceRecord.id);
    QStringList groupLines;
    groupLines.reserve(groups_.size());
    for (const Group& group : groups_) groupLines.append(QStringLiteral("groupItems") + idList(group.ids));
    LogUtils::d(groupLines);
    prune();
    LogUtils::d(QStringLiteral("***_getDeviceList*** end"));
    emit rowsLaidOut();
    emit changed();
}

void DeviceListState::prune() {
    // A tick of a row the table does not show would be acted on unseen by connect and delete.
    const QList<qint64> shownList = shownIds();
    const QSet<qint64> shown(shownList.begin(), shownList.end());
    const qsizetype before = HttpApi::batchIdsList().size();
    QList<qint64> kept = device_state::selectedIds();
    if (kept.removeIf([&shown](qint64 id) { return !shown.contains(id); }) > 0) device_state::selectOnly(kept);
    if (selectAll_) selectAll_ = !shown.isEmpty() && device_state::selectedIds().size() == shown.size();
    if (HttpApi::batchIdsList().size() != before) device_state::emitCount();
}

void DeviceListState::tick(qint64 id, bool ticked) {
    device_state::select(id, ticked);
    device_state::emitCount();
    const QList<qint64> shown = shownIds();
    selectAll_ = !shown.isEmpty() &&
                 std::all_of(shown.begin(), shown.end(), [](qint64 s) { return device_state::isSelected(s); });
    emit rowChanged(id);
    emit changed();
}

void DeviceListState::tickAll(bool ticked) {
    device_state::selectOnly(ticked ? shownIds() : QList<qint64>());
    selectAll_ = ticked;
    device_state::emitCount();
    emit valuesChanged();
    emit changed();
}

QCoro::Task<void> DeviceListState::refresh() {
    reports_.busy(molv::tr(QStringLiteral("checkingConnectStatus")));
    selectAll_ = false;
    groups_.clear();
    results_.clear();
    // The rows stay in the device state until the load replaces them: a re-open that runs meanwhile
    // (the one after a form write) looks its printers up there.
    const QList<Item> shownBefore = HttpApi::printerAllList();
    device_state::selectOnly(HttpApi::batchIdsList());
    emit rowsLaidOut();
    emit changed();
    const QList<qint64> checked = HttpApi::batchIdsList();
    QHash<qint64, QString> names;
    for (const Item& item : shownBefore) names.insert(item.deviceRecord.id, item.deviceRecord.name);
    AfterCheck afterCheck =
        refreshes_.relay([this, checked, names](bool failed, std::optional<QCoro::Task<void>>& load) {
            if (failed) reports_.notice(molv::tr(QStringLiteral("statusCheckFailed")), Reports::Kind::failure);
            // A printer dropped by the check must not just vanish from the connected ones unexplained.
            QStringList dropped;
            for (const qint64 id : checked)
                if (!HttpApi::connectIdsList().contains(id)) dropped << names.value(id, QString::number(id));
            if (!dropped.isEmpty())
                reports_.notice(molv::tr(QStringLiteral("printersDropped")) + dropped.join(QStringLiteral(", ")),
                                Reports::Kind::failure);
            // The check's count event reloads a shown page; a closed page must find the rows too.
            load = getDeviceList();
        });
    return refreshes_.run(checkConnections(std::move(afterCheck)), [this] {
        emit changed();
        reports_.idle();
    });
}

QCoro::Task<void> DeviceListState::deleteSelected() {
    const auto& user = currentUser();
    if (isBusy() || !user || user->addDelFlag != 1 || selectedIds().isEmpty()) return nothingToDo();
    const QList<qint64> ids = selectedIds();
    QStringList handles;
    for (const qint64 id : ids)
        if (const QString handle = HttpApi::printerIdMap().value(id); !handle.isEmpty()) handles << handle;
    return devices_.run(deletePrinters(ids, handles), [this, ids](bool deleted) {
        if (!deleted) {
            reports_.notice(namedNotice(printerNames(ids), molv::tr(QStringLiteral("storeWriteFailed"))),
                            Reports::Kind::failure);
            return;
        }
        // At once, not at the refresh's check: a closed handle left in the lists fails the next connect.
        for (const qint64 id : ids) {
            device_state::select(id, false);
            device_state::drop(id);
        }
        detach(refresh());
    });
}

QCoro::Task<void> DeviceListState::connectDevice() {
    if (isBusy()) return nothingToDo();
    const QString selectDevice = molv::tr(QStringLiteral("selectDevice"));
    if (selectedIds().isEmpty()) {
        reports_.notice(selectDevice);
        return nothingToDo();
    }
    const QList<Item> ticked = tickedItems(selectedIds());
    if (ticked.isEmpty()) {
        reports_.notice(selectDevice);
        return nothingToDo();
    }
    const QString model = ticked.first().deviceRecord.model;
    for (const Item& item : ticked)
        if (item.deviceRecord.model != model) {
            reports_.notice(molv::tr(QStringLiteral("selectSameModel")));
            return nothingToDo();
        }
    if (!HttpApi::connectIdsList().isEmpty()) {
        const qint64 first = HttpApi::connectIdsList().first();
        for (const Item& item : HttpApi::printerAllList())
            if (item.deviceRecord.id == first && item.deviceRecord.model != model) {
                reports_.notice(molv::tr(QStringLiteral("connectSame")));
                return nothingToDo();
            }
    }
    reports_.busy(molv::tr(QStringLiteral("connecting")));
    QList<Item> toOpen;
    for (const Item& item : ticked)
        if (item.status == 0 && !HttpApi::connectIdsList().contains(item.deviceRecord.id)) toOpen.append(item);
    if (toOpen.isEmpty()) {
        reports_.idle();
        reports_.notice(molv::tr(QStringLiteral("allConnected")));
        return nothingToDo();
    }
    // The printers whose status could not be read: told together, by name, when the connect ends.
    const auto unread = std::make_shared<QList<qint64>>();
    OpenSteps steps{
        devices_.relay([this](qint64 id, const QString& handle, const QString& status, bool& taken) {
            takeOpened(id, handle, status);
            taken = true;
        }),
        devices_.relay([this, unread](qint64 id, bool read) {
            statusRead();
            if (!read) unread->append(id);
        }),
        devices_.relay([this](InfoItem row) { results_.append(std::move(row)); }),
    };
    return devices_.run(openPrinters(std::move(toOpen), std::move(steps)), [this, unread] {
        reports_.idle();
        emit resultsReady();
        if (!unread->isEmpty())
            reports_.notice(namedNotice(printerNames(*unread), molv::tr(QStringLiteral("readStatus")) +
                                                                   molv::tr(QStringLiteral("readFileFail"))),
                            Reports::Kind::failure);
        device_state::emitCount();
        emit changed();
    });
}

QCoro::Task<void> DeviceListState::closeDevice() {
    if (isBusy()) return nothingToDo();
    if (selectedIds().isEmpty()) {
        reports_.notice(molv::tr(QStringLiteral("selectDevice")));
        return nothingToDo();
    }
    QList<ToClose> toClose;
    for (const Item& item : tickedItems(selectedIds()))
        if (item.status == 1)
            toClose.append(ToClose{item.deviceRecord.id, item.deviceRecord.name,
                                   HttpApi::printerIdMap().value(item.deviceRecord.id)});
    if (toClose.isEmpty()) return nothingToDo();
    CloseSteps steps{
        devices_.relay([this](qint64 id) { forgetClosed(id); }),
        devices_.relay([this](InfoItem row) { results_.append(std::move(row)); }),
    };
    return devices_.run(closePrinters(std::move(toClose), std::move(steps)), [this] {
        emit resultsReady();
        device_state::emitCount();
        emit changed();
    });
}

void DeviceListState::clearResults() {
    results_.clear();
    emit changed();
}

void DeviceListState::reset() {
    // The session's end has dropped what its jobs would still write; the cancel serves a reset
    // without a session end (tests).
    devices_.cancel();
    refreshes_.cancel();
    loads_.cancel();
    selectAll_ = false;
    groups_.clear();
    results_.clear();
    // The overlay of a connect or refresh that now ends without a word (ending no phase is harmless).
    reports_.idle();
    emit rowsLaidOut();
    emit changed();
}

void DeviceListState::takeOpened(qint64 id, const QString& handle, const QString& status) {
    device_state::opened(id, handle, status);
    emit rowChanged(id);
}

void DeviceListState::forgetClosed(qint64 id) {
    device_state::drop(id);
    emit rowChanged(id);
}

void DeviceListState::statusRead() {
    // The connect's overlay covers the wait up to a printer's status read; what follows comes
    // without it.
    reports_.idle();
}

const QList<qint64>& DeviceListState::selectedIds() const {
    return device_state::selectedIds();
}

bool DeviceListState::isSelected(qint64 id) const {
    return device_state::isSelected(id);
}

const Item* DeviceListState::row(qint64 id) const {
    return device_state::row(id);
}

} // namespace molv
