// The simulator's side of the address broadcast: the frames it received, the network printers it
// lists, and the echoes that answer a command.
#include "platform/device_service/device_simulator.h"

#include <algorithm>

namespace molv::sim {

using nlohmann::ordered_json;

void DeviceSimulator::queueBroadcastText(std::string text) {
    std::lock_guard lock(mutex_);
    broadcastTexts_.push_back(std::move(text));
}

void DeviceSimulator::scriptEcho(int packet, EchoScript script) {
    std::lock_guard lock(mutex_);
    echoScripts_[packet] = script;
}

std::vector<ReceivedFrame> DeviceSimulator::broadcastFrames() const {
    std::lock_guard lock(mutex_);
    return broadcastFrames_;
}

// The broadcast reaches every network printer; the one whose serial number the frame names runs its
// command and, when it confirms, its echo waits for the next read of data type 0.
void DeviceSimulator::receiveBroadcast(const std::string& data) {
    // A new send ends the wait for the last one's answers.
    broadcastTexts_.clear();
    searchSent_ = isBroadcastSearch(data);
    if (searchSent_) return;
    ReceivedFrame received{data, std::nullopt, {}};
    received.frame = parseBroadcastFrame(data, &received.malformed);
    if (received.frame) {
        const BroadcastFrame& frame = *received.frame;
        auto it = std::find_if(printers_.begin(), printers_.end(),
                               [&](const Printer& p) { return isNet(p.kind) && p.attached && p.sn == frame.sn; });
        if (it != printers_.end() && applyBroadcastCommand(*it, frame.command)) {
            int packet = frame.packet;
            if (auto script = echoScripts_.find(packet); script != echoScripts_.end()) {
                const EchoScript what = script->second;
                echoScripts_.erase(script);
                if (what == EchoScript::None) packet = -1;
                if (what == EchoScript::Stale) packet = (packet + 255) % 256;
            }
            if (packet >= 0) broadcastTexts_.push_back(std::string(1, static_cast<char>(packet)) + frame.sn);
        }
    }
    broadcastFrames_.push_back(std::move(received));
}

ordered_json DeviceSimulator::broadcastList() const {
    ordered_json list = ordered_json::array();
    for (const auto& p : printers_) {
        if (!isNet(p.kind) || !p.attached) continue;
        list.push_back({{"IP", p.ip},
                        {"SN", p.sn},
                        {"port", p.port},
                        {"mask", p.mask},
                        {"gateway", p.gateway},
                        {"dhcp", p.dhcp ? "DHCP" : "STATIC"},
                        {"type", p.wifi ? "WIFI" : "ETH"}});
    }
    return list;
}

} // namespace molv::sim
