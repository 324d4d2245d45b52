// Test helpers for the device-service simulator: command hex as the console builds it, and a raw
// HTTP client that posts request objects to the simulator.
#pragma once
#include "platform/device_service/device_simulator.h"
#include "platform/device_service/printer_fixture.h"

#include <httplib.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

namespace molv::sim::test {

using nlohmann::ordered_json;

// Every UTF-16 code unit as lower-case hex, at least two digits, each followed by a blank.
inline std::string unitsHex(std::string_view utf8) {
    std::string out;
    char buf[8];
    for (uint16_t u : utf8ToUtf16(utf8)) {
        std::snprintf(buf, sizeof buf, "%02x ", u);
        out += buf;
    }
    return out;
}

inline std::string v1(std::string_view body) {
    return unitsHex("\x1b\x1c& V1 " + std::string(body) + "\r\n");
}

inline std::string keyTail(int level, int keyId, int length) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02x %02x %02x %02X", level, keyId & 0xFF, (keyId >> 8) & 0xFF, length);
    return buf;
}

inline std::string getKey(int keyId, int length, int level = 1) {
    return v1("getkey") + keyTail(level, keyId, length);
}

inline std::string setKey(int keyId, int length, const std::string& valueHex) {
    return v1("setkey") + keyTail(1, keyId, length) + " " + valueHex;
}

inline ordered_json request(const std::string& funcname, const std::string& handle, ordered_json params) {
    ordered_json r;
    r["taskid"] = "123";
    r["printerid"] = handle;
    r["funcname"] = funcname;
    r["params"] = std::move(params);
    r["custom"] = ordered_json::object();
    return r;
}

struct SimClient {
    explicit SimClient(int port, int readTimeoutMs = 5000) : http("127.0.0.1", port) {
        http.set_read_timeout(readTimeoutMs / 1000, (readTimeoutMs % 1000) * 1000);
    }
    httplib::Result post(const std::string& body, const std::string& path = "/") {
        return http.Post(path.c_str(), body, "application/json; charset=utf-8");
    }
    // The decoded reply object; null when there was no 200 reply with a JSON body.
    ordered_json call(const std::string& funcname, const std::string& handle = {},
                      ordered_json params = ordered_json::object()) {
        auto res = post(request(funcname, handle, std::move(params)).dump());
        if (!res || res->status != 200) return nullptr;
        return ordered_json::parse(res->body, nullptr, false);
    }
    std::string open(ordered_json params) {
        const auto r = call("PrinterOpen", {}, std::move(params));
        return r.is_object() ? r.value("printerid", "") : std::string();
    }
    httplib::Client http;
};

inline ordered_json usbOpen(const std::string& sn) {
    return {{"model", "ANY"}, {"desc", ""},    {"type", "USB"}, {"baunrate", ""}, {"party", ""}, {"databit", ""},
            {"stopbit", ""},  {"control", ""}, {"sn", sn},      {"ip", ""},       {"port", ""}};
}

// A small set of printers: two USB (one unplugged), a serial one, a label and a receipt printer on the
// network.
inline std::vector<Printer> testPrinters() {
    return parsePrinters(ordered_json::parse(R"json({"printers": [
      {"id": "u1", "kind": "usb", "name": "Label U1", "sn": "SN-U1", "model": "KL-420", "firmware": "V2.1.4",
       "dpi": 203, "status": "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
       "keys": {"100": "08", "312": "4c 41 42 00"}, "values": {"print_mode": "thermal"},
       "files": {"bitmaps": ["logo.bmp", "seal.png"]}},
      {"id": "u2", "kind": "usb", "name": "Receipt U2", "sn": "SN-U2", "model": "KP-80", "status": "ff ff ff 00 00"},
      {"id": "u3", "kind": "usb", "name": "Gone", "sn": "SN-U3", "attached": false},
      {"id": "c1", "kind": "com", "name": "Serial", "sn": "SN-C1", "serialPort": "COM3", "model": "KL-420"},
      {"id": "n1", "kind": "net(label)", "name": "KL-610", "sn": "SN-N1", "ip": "192.168.10.21", "port": 9100,
       "gateway": "192.168.10.1", "model": "KL-610", "firmware": "V3.0.1", "dpi": 300},
      {"id": "p1", "kind": "net(pos)", "name": "KP-58", "sn": "SN-P1", "ip": "192.168.10.31", "port": 9100,
       "dhcp": true, "wifi": true, "model": "KP-58", "firmware": "V1.2.0"}
    ]})json"));
}

} // namespace molv::sim::test
