// The simulated printer's answers to "& V1" commands. A few ValIDs and keys read or write the printer's
// own fields (status, resolution, model, firmware, stored file lists); all others use the parameter store.
#include "platform/device_service/printer.h"

#include <algorithm>

namespace molv::sim {

namespace {
// The model name the printer reports to the level-00 query, and where it keeps its resolution.
constexpr KeyAddress kModelKey{0, 4};
constexpr KeyAddress kDpiKey{1, 253};

Bytes textAnswer(const std::string& text) {
    Bytes out(text.begin(), text.end());
    out.push_back(0); // the printer ends text answers like a C string
    return out;
}

Bytes littleEndian(long long value, size_t count) {
    Bytes out;
    for (size_t i = 0; i < count; ++i) out.push_back(static_cast<uint8_t>((value >> (8 * i)) & 0xFF));
    return out;
}

std::string join(const std::vector<std::string>& parts, char sep) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += sep;
        out += parts[i];
    }
    return out;
}
} // namespace

std::string kindName(PrinterKind kind) {
    switch (kind) {
    case PrinterKind::Usb: return "usb";
    case PrinterKind::Com: return "com";
    case PrinterKind::NetLabel: return "net(label)";
    case PrinterKind::NetPos: return "net(pos)";
    }
    return "usb";
}

std::optional<Bytes> Printer::readValue(const std::string& valId) const {
    if (valId == "printer_status") return status;
    if (valId == "dpi") return textAnswer(std::to_string(dpi));
    if (valId == "fw_version") return textAnswer(firmware);
    if (auto f = files.find(valId); f != files.end()) return textAnswer(join(f->second, ','));
    if (auto v = values.find(valId); v != values.end()) return textAnswer(v->second);
    return std::nullopt;
}

std::optional<Bytes> Printer::readKey(KeyAddress address, size_t length) const {
    Bytes stored;
    if (address == kModelKey) stored.assign(model.begin(), model.end());
    else if (address == kDpiKey) stored = littleEndian(dpi, 2);
    else if (auto k = keys.find(address); k != keys.end()) stored = k->second;
    else return std::nullopt;
    stored.resize(length, 0);
    return stored;
}

void Printer::execute(const V1Command& c) {
    const auto arg = [&](size_t i) { return i < c.args.size() ? c.args[i] : std::string(); };
    std::optional<Bytes> answer;
    if (c.verb == "getval") {
        answer = readValue(arg(0));
    } else if (c.verb == "setval") {
        if (arg(0) == "dpi") dpi = std::atoi(arg(1).c_str());
        else if (arg(0) == "fw_version") firmware = arg(1);
        else if (arg(0) != "printer_status" && !files.count(arg(0))) values[arg(0)] = arg(1);
    } else if (c.verb == "getkey" && c.hasTail) {
        answer = readKey({c.level, c.keyId}, c.length);
    } else if (c.verb == "setkey" && c.hasTail) {
        const KeyAddress address{c.level, c.keyId};
        if (address == kDpiKey) {
            dpi = 0;
            for (size_t i = c.value.size(); i-- > 0;) dpi = dpi * 256 + c.value[i];
        } else if (address == kModelKey) {
            model.assign(c.value.begin(), std::find(c.value.begin(), c.value.end(), 0));
        } else {
            keys[address] = c.value;
        }
    } else if (c.verb == "do") {
        const std::string name = arg(0);
        if (name == "unlock_para") unlocked = true;
        else if (name == "reset_printer") unlocked = false;
        else if (name == "delete" && c.args.size() == 3) {
            auto& list = files[arg(1)];
            list.erase(std::remove(list.begin(), list.end(), arg(2)), list.end());
        }
    }
    if (answer) pending.insert(pending.end(), answer->begin(), answer->end());
}

Bytes Printer::takePending() {
    Bytes out;
    out.swap(pending);
    return out;
}

} // namespace molv::sim
