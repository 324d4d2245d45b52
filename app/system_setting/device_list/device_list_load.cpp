// The device list's load: the user's groups and their printers read from the store, made into the
// device state's rows and the table's groups; the newest load wins, and the ticks and the batch are
// pruned to the rows a group shows.
#include "app/system_setting/device_list/device_list_state.h"

#include "app/authentication/current_user.h"
#include "app/request/http_api.h"
#include "app/src/generated/prisma/app_prisma_client.h"
#include "app/tool/log.h"
#include "app/tool/log_utils.h"
#include "app/widgets/dialog/dialog_support.h"
#include "platform/core/translator.h"
#include "platform/engine/detach.h"

#include <QHash>
#include <QSet>
#include <memory>

namespace molv {
namespace {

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

} // namespace

void DeviceListState::reloadOnCount(QObject* page) {
    // The connection goes with the page: no count reloads the list for a page that is gone.
    device_state::onCount(page, [this](int n) {
        LogUtils::d(QStringLiteral("设备列表监听 listen:connectPrinterCount Change,Start refresh Device List event") +
                    QString::number(n));
        detach(getDeviceList());
    });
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

} // namespace molv
