// The broadcast side of the simulated service: the search request, the settings frames that address
// a printer by its serial number, and what a printer does with the command a frame carries.
#pragma once
#include "platform/device_service/printer.h"
#include "platform/device_service/v1_command.h"

#include <optional>
#include <string>
#include <string_view>

namespace molv::sim {

// One well-formed settings frame: the serial number it addresses (UTF-8), its packet number and its
// one command.
struct BroadcastFrame {
    std::string sn;
    uint8_t packet = 0;
    V1Command command;
};

// A frame as the service received it, for tests; `malformed` says why one was ignored.
struct ReceivedFrame {
    std::string data; // the hex text as sent
    std::optional<BroadcastFrame> frame;
    std::string malformed;
};

// Whether the hex text is the search request: exactly the bytes of getval "printer_message".
bool isBroadcastSearch(std::string_view hex);

// The frame in the hex text: two hex digits per byte, single blanks between them and none at either
// end, the tag cfg" <sn> ", the packet byte, exactly one "& V1" command and the checksum (the sum of
// the bytes before it modulo 256, shifted right once). Nothing, with the reason in `why`, otherwise.
std::optional<BroadcastFrame> parseBroadcastFrame(std::string_view hex, std::string* why);

// Runs a frame's command on the printer it addresses: unlock_para unlocks; while unlocked the setkeys
// of the printer's own interface (wired 100 DHCP, 101 address, 102 mask, 103 gateway; Wi-Fi 130, 129,
// 134, 133) set its DHCP flag and addresses and save_param_zone counts a save; reset_printer locks.
// Whether the printer answers with its echo: unlock and the setkeys it took do, save and reset never.
bool applyBroadcastCommand(Printer& printer, const V1Command& command);

} // namespace molv::sim
