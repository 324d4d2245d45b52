#include "app/system_setting/auto_set/broadcast_set_state.h"

#include "app/request/promise.h"
#include "app/tool/codec/hex_transfer.h"
#include "app/tool/console.h"
#include "app/tool/log_utils.h"
#include "app/tool/redact.h"
#include "platform/core/translator.h"
#include "platform/engine/detach.h"
#include "platform/engine/nothing_to_do.h"
#include "platform/engine/settings.h"

#include <optional>

namespace molv {

namespace {
using Json = nlohmann::ordered_json;

QList<Device> foundDevices;
int selectedIndex = 0;
int packetNumber = 1;
bool running = false;

// Held by a search or sequence while it talks to the network, whether or not its dialog is still
// there: one broadcast exchange at a time.
class Exchange {
public:
    Exchange() { running = true; }
    ~Exchange() { running = false; }
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;
};

int timeout(const char* name, int productionMs) {
    return Settings::instance().timeoutMs(QLatin1String(name), productionMs);
}

// The search's exchange; the printers found, nothing when the reply was no list.
QCoro::Task<std::optional<QList<Device>>> searchDevices() {
    const Exchange exchange;
    console::print(QStringLiteral("start sendBroadCastCode"));
    co_await promise::broadcastSend(broadcast_frame::searchHex(), timeout(broadcast_set::kSearchTimeout, 5000));
    console::print(QStringLiteral("start broadcastRec"));
    const Json reply = co_await promise::broadcastRec(1, timeout(broadcast_set::kSearchTimeout, 5000));
    console::print(QStringLiteral("res broadcastRec ") + redact::plainText(reply));
    co_return broadcast_frame::searchReply(reply);
}

struct FrameOutcome {
    bool confirmed = false;
    int nextPacket = 1;
};

// One frame with up to three tries when waiting (one when not), numbered from packet on.
QCoro::Task<FrameOutcome> setIPMsg(QString snHex, QString tag, QString command, bool wait, int packet) {
    // Frames carry printer parameter values: the log shows their lines, not their bytes.
    LogUtils::d(QStringLiteral("targetCode ") + redact::hidden(command));
    const int tries = wait ? broadcast_set::kTries : 1;
    bool confirmed = false;
    for (int count = 0; count < tries && !confirmed; ++count) {
        const QString frame = broadcast_frame::frame(tag, packet, command);
        LogUtils::d(QStringLiteral("code-- ") + redact::hidden(frame));
        co_await promise::broadcastSend(frame, timeout(broadcast_set::kFrameTimeout, 2000));
        if (wait) {
            const Json reply = co_await promise::broadcastRec(0, timeout(broadcast_set::kEchoTimeout, 1000));
            const QByteArray received = broadcast_frame::returnTag(reply);
            const QByteArray expected = broadcast_frame::sendCodeTag(packet, snHex);
            LogUtils::d(QStringLiteral("resultTag ") + redact::hidden(broadcast_frame::bytesList(received)));
            LogUtils::d(QStringLiteral("tempStr ") + broadcast_frame::getPackNoHex(packet) + u' ' +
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
        ++packet;
    }
    co_return FrameOutcome{confirmed, packet};
}

struct SequenceInput {
    QString ip, sn, mask, gateway;
    bool dhcp = false;
    int type = 1;
};

// What a sequence ends with: its notice (a key, or a text as it stands) and the next packet number.
struct SequenceOutcome {
    QString notice;
    bool translated = true;
    bool succeeded = false;
    int nextPacket = 1;
};

// One address frame of a sequence: its log lines, its failure's notice and its command.
struct AddressStep {
    QString start, done, failure, command;
};
// The address frames of a sequence, or the notice of the first address that is not valid.
struct AddressSteps {
    QList<AddressStep> steps;
    QString invalid;
};

// Every address is checked before the unlock: a step that failed later would leave the printer
// unlocked, and a settings message for addresses that were never sent would be false. Without
// DHCP the printer needs its address; an empty mask or gateway stays as the printer has it.
AddressSteps addressSteps(const SequenceInput& in) {
    AddressSteps out;
    if (in.dhcp) return out;
    const struct {
        QString value;
        broadcast_frame::Item item;
        const char *start, *done, *failure, *invalid;
        bool required;
    } addresses[] = {
        {in.ip, broadcast_frame::ipItem, "处理ip", "ip 下发成功", "IpSettingErr", "IpAddressInvalid", true},
        {in.mask, broadcast_frame::maskItem, "getMask", "mask下发成功", "MaskSettingErr", "MaskInvalid", false},
        {in.gateway, broadcast_frame::gatewayItem, "getGateway", "getGateway下发成功", "GatewaySettingErr",
         "GatewayInvalid", false},
    };
    for (const auto& a : addresses) {
        const QString value = broadcast_frame::sentAddress(a.value);
        if (value.isEmpty() && !a.required) continue;
        const QString command =
            broadcast_frame::isAddress(value) ? broadcast_frame::getKeyByNetOrWifi(in.type, a.item, value) : QString();
        if (command.isEmpty()) {
            out.invalid = QString::fromUtf8(a.invalid);
            out.steps.clear();
            return out;
        }
        out.steps.append(
            {QString::fromUtf8(a.start), QString::fromUtf8(a.done), QString::fromUtf8(a.failure), command});
    }
    return out;
}

QCoro::Task<SequenceOutcome> runSequence(SequenceInput in) {
    const Exchange exchange;
    SequenceOutcome out;
    if (in.sn.isEmpty()) {
        out.notice = QStringLiteral("sn号不允许为空");
        out.translated = false;
        co_return out;
    }
    const QString snHex = hex_transfer::strToHexString(in.sn);
    const QString tag = broadcast_frame::tag(in.sn);
    const AddressSteps addresses = addressSteps(in);
    if (!addresses.invalid.isEmpty()) {
        out.notice = addresses.invalid;
        co_return out;
    }
    const QString dhcpCommand = broadcast_frame::getKeyByNetOrWifi(in.type, broadcast_frame::dhcpItem,
                                                                   in.dhcp ? QStringLiteral("1") : QStringLiteral("0"));

    LogUtils::d(QStringLiteral("解锁"));
    FrameOutcome sent = co_await setIPMsg(snHex, tag, broadcast_frame::unlockCommand(), true, out.nextPacket);
    out.nextPacket = sent.nextPacket;
    if (!sent.confirmed) {
        out.notice = QStringLiteral("UnlockSettingErr");
        co_return out;
    }
    LogUtils::d(QStringLiteral("解锁成功"));
    for (const AddressStep& step : addresses.steps) {
        LogUtils::d(step.start);
        sent = co_await setIPMsg(snHex, tag, step.command, true, out.nextPacket);
        out.nextPacket = sent.nextPacket;
        if (!sent.confirmed) {
            out.notice = step.failure;
            co_return out;
        }
        LogUtils::d(step.done);
    }
    LogUtils::d(QStringLiteral("dhcp指令"));
    sent = co_await setIPMsg(snHex, tag, dhcpCommand, true, out.nextPacket);
    out.nextPacket = sent.nextPacket;
    if (!sent.confirmed) {
        out.notice = QStringLiteral("DHCPSettingErr");
        co_return out;
    }
    LogUtils::d(QStringLiteral("dhcp下发成功"));
    LogUtils::d(QStringLiteral("保存指令"));
    sent = co_await setIPMsg(snHex, tag, broadcast_frame::saveCommand(), false, out.nextPacket);
    out.nextPacket = sent.nextPacket;
    LogUtils::d(QStringLiteral("重启指令"));
    sent = co_await setIPMsg(snHex, tag, broadcast_frame::resetCommand(), false, out.nextPacket);
    out.nextPacket = sent.nextPacket;
    out.notice = QStringLiteral("设置成功");
    out.succeeded = true;
    co_return out;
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

BroadcastSetState::BroadcastSetState(QObject* parent) : QObject(parent) {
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
    emit selectionChanged();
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
    emit selectionChanged();
}

QCoro::Task<void> BroadcastSetState::search() {
    if (running) return nothingToDo();
    reports_.busy();
    return searches_.run(searchDevices(), [this](std::optional<QList<Device>> found) {
        reports_.idle();
        if (!found) {
            reports_.notice(molv::tr(QStringLiteral("BroadcastSearchErr")), Reports::Kind::failure);
            return;
        }
        foundDevices = std::move(*found);
        QStringList sns;
        for (const Device& d : foundDevices) sns << d.sn;
        console::print(QStringLiteral("devicesList->") + u'[' + sns.join(QStringLiteral(", ")) + u']');
        selectedIndex = 0;
        emit devicesChanged();
    });
}

void BroadcastSetState::save() {
    const Device* d = selected();
    if (!d || running) return;
    // As they stand: an address the boxes cannot hold (they show it empty) is refused by the
    // sequence, never left out of a save that then says it saved.
    detach(setIPByBroadcast(d->ip, d->sn, d->mask, d->gateway, d->dhcp, d->type));
}

QCoro::Task<void> BroadcastSetState::setIPByBroadcast(QString ip, QString sn, QString mask, QString gateway, bool dhcp,
                                                      int type) {
    if (running) return nothingToDo();
    packetNumber = 1;
    reports_.busy();
    return sequences_.run(
        runSequence(SequenceInput{ip, sn, mask, gateway, dhcp, type}), [this, sn](SequenceOutcome outcome) {
            packetNumber = outcome.nextPacket;
            reports_.idle();
            const QString text = outcome.translated ? molv::tr(outcome.notice) : outcome.notice;
            // A failure says which printer (by its serial number) kept its settings.
            if (outcome.succeeded)
                reports_.notice(text, Reports::Kind::success);
            else
                reports_.notice(sn.isEmpty() ? text : sn + QStringLiteral(": ") + text, Reports::Kind::failure);
        });
}

} // namespace molv
