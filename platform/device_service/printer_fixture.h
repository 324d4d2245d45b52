// Simulated printers described in JSON (assets/sim/printers.json and test fixtures).
#pragma once
#include "platform/device_service/printer.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace molv::sim {

// {"printers": [{"id", "kind": "usb"|"com"|"net(label)"|"net(pos)", "name", "sn", "serialPort", "ip",
// "port", "mask", "gateway", "dhcp", "wifi", "model", "firmware", "dpi", "attached",
// "status": hex, "keys": {"<id>" or "<level>:<id>": hex}, "values": {ValID: text},
// "files": {list: [names]}, "downloadPolls", "processSteps": [{"value", "code"}], "nvImages": [keys], "selfTest": hex,
// "commandLanguage": one hex byte}]}. Throws std::runtime_error on a malformed fixture.
std::vector<Printer> parsePrinters(const nlohmann::ordered_json& fixture);
std::vector<Printer> loadPrinters(const std::string& path);
// Blank-separated hex bytes; `what` names the value in the error.
Bytes parseBytes(const std::string& hex, const std::string& what);

} // namespace molv::sim
