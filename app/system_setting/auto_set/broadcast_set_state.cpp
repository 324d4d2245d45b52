#include "app/system_setting/auto_set/broadcast_set_state.h"

#include "app/request/promise.h"
#include "app/tool/codec/hex_transfer.h"
#include "app/tool/console.h"
#include "app/tool/log_utils.h"
#include "app/tool/redact.h"
#include "app/tool/toast.h"
#include "app/widgets/controls/segmented_value.h"
#include "platform/engine/detach.h"
#include "platform/engine/settings.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/translator.h"

#include <QPointer>

namespace molv {

namespace {
using Json = nlohmann::ordered_json;

QList<Device> foundDevices;
int selectedIndex = 0;
int packetNumber = 1;
bool running = false;
// Counts the openings, so that a search started by an earlier one leaves a newer one's list alone.
int openings = 0;

// Held while a search or sequence runs; the overlay goes on every path out.
class BusyScope {
public:
    BusyScope() {
        running = true;
        OverlayHost::showLoading(QString());
    }
    ~BusyScope() {
        OverlayHost::dismissLoading();
        running = false;
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

void failed(const QString& key) {
    OverlayHost::dismissLoading();
    showToast(molv::tr(key));
}

int timeout(const char* name, int productionMs) {
    return Settings::instance().timeoutMs(QLatin1String(name), productionMs);
}
} // namespace

namespace broadcast_set {
QList<Device>& devicesList() {
    return foundDevices;
}
int selectedRow() {
    return selectedIndex;
}
int packetCounter() {
    return packetNumber;
}
bool isBusy() {
    return running;
}
} // namespace broadcast_set

BroadcastSetState::BroadcastSetState(QObject* parent) : QObject(parent), opening_(++openings) {
    console::print(QStringLiteral("初始化"));
    foundDevices.clear();
    selectedIndex = 0;
}

const Device* BroadcastSetState::selected() const {
    return const_cast<BroadcastSetState*>(this)->selectedMutable();
}

Device* BroadcastSetState::selectedMutable() {
    if (selectedIndex < 0 || selectedIndex >= foundDevices.size()) return nullptr;
    return &foundDevices[selectedIndex];
}

void BroadcastSetState::selectRow(int row) {
    if (row < 0 || row >= foundDevices.size()) return;
    selectedIndex = row;
    console::print(QStringLiteral("selectedIndex") + QString::number(row));
    emit changed();
    const Device& d = foundDevices[row];
    console::print(QStringLiteral("当前port") + d.sn + u' ' + redact::hidden(d.port));
    console::print(QStringLiteral("currentip ") + redact::hidden(d.ip));
}

void BroadcastSetState::setIp(const QString& text) {
    console::print(QStringLiteral("ipText->") + redact::hidden(text));
    if (Device* d = selectedMutable()) d->ip = text;
}

void BroadcastSetState::setMask(const QString& text) {
    console::print(QStringLiteral("subnetMaskText->") + redact::hidden(text));
    if (Device* d = selectedMutable()) d->mask = text;
}

void BroadcastSetState::setGateway(const QString& text) {
    console::print(QStringLiteral("gateWayText->") + redact::hidden(text));
    if (Device* d = selectedMutable()) d->gateway = text;
}

void BroadcastSetState::setDhcp(bool on) {
    Device* d = selectedMutable();
    if (!d) return;
    d->dhcp = on;
    emit changed();
}

QCoro::Task<void> BroadcastSetState::search() {
    if (running) co_return;
    QPointer<BroadcastSetState> self(this);
    const int opening = opening_;
    BusyScope scope;
    console::print(QStringLiteral("start sendBroadCastCode"));
    co_await promise::broadcastSend(broadcast_frame::searchHex(), timeout(broadcast_set::kSearchTimeout, 5000));
    if (!self) co_return;
    console::print(QStringLiteral("start broadcastRec"));
    const Json reply = co_await promise::broadcastRec(1, timeout(broadcast_set::kSearchTimeout, 5000));
    console::print(QStringLiteral("res broadcastRec ") + redact::plainText(reply));
    OverlayHost::dismissLoading();
    // The dialog went, or a newer one emptied the list: this answer is nobody's.
    if (!self || opening != openings) co_return;
    const std::optional<QList<Device>> found = broadcast_frame::searchReply(reply);
    if (!found) {
        showToast(molv::tr(QStringLiteral("BroadcastSearchErr")));
        co_return;
    }
    foundDevices = *found;
    QStringList sns;
    for (const Device& d : foundDevices) sns << d.sn;
    console::print(QStringLiteral("devicesList->") + u'[' + sns.join(QStringLiteral(", ")) + u']');
    selectedIndex = 0;
    emit changed();
}

void BroadcastSetState::save() {
    const Device* d = selected();
    if (!d || running) return;
    // What the boxes show is what goes out: an address they cannot hold (shown empty) is not sent.
    const auto sent = [](const QString& address) {
        return segmented::shown(address, QStringLiteral("."), segmented::ipv4());
    };
    detach(setIPByBroadcast(sent(d->ip), d->sn, sent(d->mask), sent(d->gateway), d->dhcp, d->type));
}

QCoro::Task<bool> BroadcastSetState::setIPMsg(QString snHex, QString tag, QString command, bool wait) {
    // Frames carry printer parameter values: the log shows their lines, not their bytes.
    LogUtils::d(QStringLiteral("targetCode ") + redact::hidden(command));
    const int tries = wait ? broadcast_set::kTries : 1;
    bool confirmed = false;
    for (int count = 0; count < tries && !confirmed; ++count) {
        const QString frame = broadcast_frame::frame(tag, packetNumber, command);
        LogUtils::d(QStringLiteral("code-- ") + redact::hidden(frame));
        co_await promise::broadcastSend(frame, timeout(broadcast_set::kFrameTimeout, 2000));
        if (wait) {
            const Json reply = co_await promise::broadcastRec(0, timeout(broadcast_set::kEchoTimeout, 1000));
            const QByteArray received = broadcast_frame::returnTag(reply);
            const QByteArray expected = broadcast_frame::sendCodeTag(packetNumber, snHex);
            LogUtils::d(QStringLiteral("resultTag ") + redact::hidden(broadcast_frame::bytesList(received)));
            LogUtils::d(QStringLiteral("tempStr ") + broadcast_frame::getPackNoHex(packetNumber) + u' ' +
                        redact::hidden(snHex.toUpper()));
            LogUtils::d(QStringLiteral("tempStr cover to resultStr ") +
                        redact::hidden(broadcast_frame::bytesList(expected)));
            confirmed = broadcast_frame::confirms(received, expected);
            LogUtils::d((confirmed ? QStringLiteral("下发成功,count ") : QStringLiteral("下发失败,count ")) +
                        QString::number(count));
        } else {
            LogUtils::d(QStringLiteral("不等待返回结果"));
            confirmed = true;
        }
        ++packetNumber;
    }
    co_return confirmed;
}

QCoro::Task<void> BroadcastSetState::setIPByBroadcast(QString ip, QString sn, QString mask, QString gateway, bool dhcp,
                                                      int type) {
    if (running) co_return;
    BusyScope scope;
    packetNumber = 1;
    if (sn.isEmpty()) {
        OverlayHost::dismissLoading();
        showToast(QStringLiteral("sn号不允许为空"));
        co_return;
    }
    const QString snHex = hex_transfer::strToHexString(sn);
    const QString tag = broadcast_frame::tag(sn);

    // Every address is checked before the unlock: a step that failed later would leave the printer
    // unlocked.
    struct Step {
        QString start, done, failure, command;
    };
    QList<Step> steps;
    if (!dhcp) {
        const struct {
            QString value;
            broadcast_frame::Item item;
            const char *start, *done, *failure;
        } addresses[] = {
            {ip, broadcast_frame::ipItem, "处理ip", "ip 下发成功", "IpSettingErr"},
            {mask, broadcast_frame::maskItem, "getMask", "mask下发成功", "MaskSettingErr"},
            {gateway, broadcast_frame::gatewayItem, "getGateway", "getGateway下发成功", "GatewaySettingErr"},
        };
        for (const auto& a : addresses) {
            const QString value = broadcast_frame::sentAddress(a.value);
            if (value.isEmpty()) continue;
            const QString command =
                broadcast_frame::isAddress(value) ? broadcast_frame::getKeyByNetOrWifi(type, a.item, value) : QString();
            if (command.isEmpty()) {
                failed(QString::fromUtf8(a.failure));
                co_return;
            }
            steps.append(
                {QString::fromUtf8(a.start), QString::fromUtf8(a.done), QString::fromUtf8(a.failure), command});
        }
    }
    const QString dhcpCommand = broadcast_frame::getKeyByNetOrWifi(type, broadcast_frame::dhcpItem,
                                                                   dhcp ? QStringLiteral("1") : QStringLiteral("0"));

    LogUtils::d(QStringLiteral("解锁"));
    if (!co_await setIPMsg(snHex, tag, broadcast_frame::unlockCommand(), true)) {
        failed(QStringLiteral("UnlockSettingErr"));
        co_return;
    }
    LogUtils::d(QStringLiteral("解锁成功"));
    for (const Step& step : steps) {
        LogUtils::d(step.start);
        if (!co_await setIPMsg(snHex, tag, step.command, true)) {
            failed(step.failure);
            co_return;
        }
        LogUtils::d(step.done);
    }
    LogUtils::d(QStringLiteral("dhcp指令"));
    if (!co_await setIPMsg(snHex, tag, dhcpCommand, true)) {
        failed(QStringLiteral("DHCPSettingErr"));
        co_return;
    }
    LogUtils::d(QStringLiteral("dhcp下发成功"));
    LogUtils::d(QStringLiteral("保存指令"));
    co_await setIPMsg(snHex, tag, broadcast_frame::saveCommand(), false);
    LogUtils::d(QStringLiteral("重启指令"));
    co_await setIPMsg(snHex, tag, broadcast_frame::resetCommand(), false);
    OverlayHost::dismissLoading();
    showToast(molv::tr(QStringLiteral("设置成功")));
}

} // namespace molv
