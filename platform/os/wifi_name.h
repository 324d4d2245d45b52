// The name (SSID) of the Wi-Fi network the computer is connected to. Windows: the WLAN API;
// Linux: NetworkManager's nmcli. Blocking: callers run it off the UI thread.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace molv::os {

// None when there is no connected Wi-Fi network, no Wi-Fi service or no nmcli.
std::optional<std::string> currentWifiName();

// The program and arguments that ask nmcli for the active network without a fresh scan.
std::vector<std::string> nmcliWifiArguments();

// The SSID of the active line in nmcli's terse "ACTIVE:SSID" output, whose fields escape ":" and
// "\" with a backslash; none when no line is active or the active line names no network.
std::optional<std::string> parseNmcliActiveWifi(std::string_view terse);

} // namespace molv::os
