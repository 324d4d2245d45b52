#include "platform/device_service/parameter_defaults.h"

#include "platform/device_service/printer.h"

#include <map>

namespace molv::sim {
namespace {

Bytes text(const std::string& s, size_t length) {
    Bytes out(s.begin(), s.end());
    out.resize(length, 0);
    return out;
}

} // namespace

std::optional<Bytes> defaultKey(const KeyAddress& address, const Printer& printer) {
    if (address.level != 1) return std::nullopt;
    switch (address.id) {
    case 30: return littleEndian(1250000, 4); // printed length in millimetres (1250 m)
    case 100: return Bytes{0x04}; // speed
    case 101: return Bytes{0x08}; // darkness
    case 102: return littleEndian(800, 2); // label width in dots
    case 103: return littleEndian(1200, 2); // label length in dots
    case 104: return littleEndian(120, 2); // tear-off offset, stored with +120
    case 105: return Bytes{0x00}; // media: gap
    case 106: return littleEndian(24, 2); // gap height
    case 107: return littleEndian(24, 2); // black mark height
    case 108: return Bytes{0x00}; // print mode
    case 109: return Bytes{0x00}; // command language
    case 110: return Bytes{0x00}; // USB mode
    case 111: return Bytes{0x00}; // baud rate
    case 112: return Bytes{0x00}; // parity
    case 113: return Bytes{0x00}; // flow control
    case 120: return text("BT-" + printer.sn, 32);
    case 121: return text("0000", 8);
    case 122: return Bytes{0x00, 0x1c, 0x42, 0x10, 0x20, 0x30};
    case 134: return Bytes{0x00, 0x1c, 0x42, 0x10, 0x20, 0x31};
    case 135: return littleEndian(9100, 2);
    case 140: return text("", 32); // no network configured
    case 141: return Bytes{0x00};
    case 142: return text("", 64);
    case 143: return Bytes{0x01};
    case 144: return Bytes{0x00, 0x00, 0x00, 0x00};
    case 145: return Bytes{0x00, 0x1c, 0x42, 0x10, 0x20, 0x32};
    case 150: return Bytes{0x00};
    case 151: return Bytes{192, 168, 20, 40}; // kept in address order
    case 152: return Bytes{255, 255, 255, 0};
    case 153: return Bytes{192, 168, 20, 1};
    case 154: return Bytes{0x00, 0x1c, 0x42, 0x10, 0x20, 0x33};
    case 155: return littleEndian(9100, 2);
    case 180: return text("", 16);
    case 219: return Bytes{0x01, 0x02, 0x01, 0x01}; // buzzer on, medium, both beeps
    default: return std::nullopt;
    }
}

std::optional<std::string> defaultValue(const std::string& valId) {
    static const std::map<std::string, std::string> kValues{
        {"usb_mode", "0"}, {"baud_rate", "115200"}, {"mac_addr", "00:1C:42:10:20:40"},
        {"density", "2"},  {"speed", "5"},          {"paper_width", "80"},
        {"cut_mode", "1"}, {"codepage", "0"},
    };
    const auto it = kValues.find(valId);
    if (it == kValues.end()) return std::nullopt;
    return it->second;
}

} // namespace molv::sim
