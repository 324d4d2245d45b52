// The device list's state: ticks, select-all, refresh, delete and the session's reset. Loading the
// rows is in device_list_load.cpp, connect and disconnect in device_list_connect.cpp.
#include "app/system_setting/device_list/device_list_state.h"

#include "app/authentication/current_user.h"
#include "app/isolate/check_status.h"
#include "app/request/http_api.h"
#include "app/request/printer_name.h"
#include "app/request/promise.h"
#include "app/src/generated/prisma/app_prisma_client.h"
#include "app/tool/log.h"
#include "app/tool/log_utils.h"
#include "app/tool/redact.h"
#include "app/widgets/dialog/dialog_support.h"
#include "platform/core/translator.h"
#include "platform/engine/detach.h"
#include "platform/engine/nothing_to_do.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace molv {
namespace {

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

} // namespace

DeviceListState::DeviceListState(const Jobs* session)
    : devices_(Jobs::Policy::NewestWins, session), refreshes_(Jobs::Policy::EveryResult, session),
      loads_(Jobs::Policy::NewestWins, session) {}

QList<qint64> DeviceListState::shownIds() const {
    QList<qint64> ids;
    for (const Group& group : groups_) ids.append(group.ids);
    return ids;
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
