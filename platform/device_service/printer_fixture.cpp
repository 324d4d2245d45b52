// Reads simulated printers from their JSON description.
#include "platform/device_service/printer_fixture.h"

#include <charconv>
#include <cstdint>
#include <fstream>
#include <stdexcept>

namespace molv::sim {

namespace {
// Matching is exact, including case, and an unknown kind stops the load instead of falling back to
// USB. A missing kind is a different case: parsePrinter passes "usb" for it.
PrinterKind parseKind(const std::string& kind) {
    if (kind == "usb") return PrinterKind::Usb;
    if (kind == "com") return PrinterKind::Com;
    if (kind == "net(label)") return PrinterKind::NetLabel;
    if (kind == "net(pos)") return PrinterKind::NetPos;
    throw std::runtime_error("unknown printer kind: " + kind);
}

// Decimal digits only, at most max: a key id that wrapped would name another key.
unsigned parseKeyPart(const std::string& part, unsigned max, const std::string& text) {
    // For an unsigned value from_chars takes no minus sign, and the test against end refuses
    // leftovers, so "-1", "0x10" and "5 " all fail. The range check must come before the callers'
    // casts, which would turn 65537 into key 1.
    unsigned value = 0;
    const char* end = part.data() + part.size();
    const auto [ptr, ec] = std::from_chars(part.data(), end, value);
    if (part.empty() || ec != std::errc() || ptr != end) throw std::runtime_error("bad key id: " + text);
    if (value > max)
        throw std::runtime_error("key id out of range: " + text + " (level at most 255, id at most 65535)");
    return value;
}

// "312" means level 1, the default of KeyAddress, and "0:4" means level 0, id 4. An empty part, as
// in ":4", is refused, and so is a second colon, because it lands in the id part.
KeyAddress parseKeyAddress(const std::string& text) {
    KeyAddress address;
    const size_t colon = text.find(':');
    if (colon == std::string::npos) {
        address.id = static_cast<uint16_t>(parseKeyPart(text, 0xFFFF, text));
    } else {
        address.level = static_cast<uint8_t>(parseKeyPart(text.substr(0, colon), 0xFF, text));
        address.id = static_cast<uint16_t>(parseKeyPart(text.substr(colon + 1), 0xFFFF, text));
    }
    return address;
}

// A whole number within [min, max]; a real, a text or a value out of range names the field. (A real
// converted to int out of range is undefined behaviour, so it is never converted.)
int intField(const nlohmann::ordered_json& j, const char* name, int fallback, int min, int max, const std::string& id) {
    const auto it = j.find(name);
    // The fallback stands for an absent field. A field that is present but null is not a number
    // and throws.
    if (it == j.end()) return fallback;
    const auto bad = [&] {
        return std::runtime_error("bad " + std::string(name) + " of printer " + id + ": " + it->dump() +
                                  " (a whole number from " + std::to_string(min) + " to " + std::to_string(max) + ")");
    };
    if (it->is_number_unsigned()) {
        const auto v = it->get<std::uint64_t>();
        // Compared as 64 unsigned bits before narrowing, so 4294967296 is refused instead of
        // becoming 0.
        if (v > static_cast<std::uint64_t>(max)) throw bad();
        return static_cast<int>(v);
    }
    if (!it->is_number_integer()) throw bad();
    // Non-negative numbers parsed from JSON text have left through the unsigned branch, so this
    // one handles the negative ones, such as a port of -1.
    const auto v = it->get<std::int64_t>();
    if (v < min || v > max) throw bad();
    return static_cast<int>(v);
}

Printer parsePrinter(const nlohmann::ordered_json& j) {
    Printer p;
    // Read first because the error texts below name the printer by it. A missing id throws a JSON
    // exception, which parsePrinters turns into a runtime_error.
    p.id = j.at("id").get<std::string>();
    p.kind = parseKind(j.value("kind", "usb"));
    p.name = j.value("name", "");
    p.sn = j.value("sn", "");
    p.serialPort = j.value("serialPort", "");
    p.ip = j.value("ip", "");
    p.port = intField(j, "port", 0, 0, 65535, p.id);
    p.mask = j.value("mask", "255.255.255.0");
    p.gateway = j.value("gateway", "");
    p.dhcp = j.value("dhcp", false);
    p.wifi = j.value("wifi", false);
    p.model = j.value("model", "");
    p.firmware = j.value("firmware", "");
    // The upper limit is the largest number three bytes can hold, the same limit as
    // kMaxResolutionBytes in the printer, so getkey can return the resolution whole.
    p.dpi = intField(j, "dpi", 203, 1, 0xFFFFFF, p.id);
    p.attached = j.value("attached", true);
    p.downloadPolls = intField(j, "downloadPolls", 2, 0, 1000, p.id);
    p.status = parseBytes(j.value("status", "ff ff ff 00 00"), p.id + " status");
    // When absent, the field stays empty and the printer treats the command language key like an
    // ordinary one.
    if (j.contains("commandLanguage")) {
        const Bytes language = parseBytes(j.at("commandLanguage").get<std::string>(), p.id + " commandLanguage");
        if (language.size() != 1) throw std::runtime_error("commandLanguage of " + p.id + " is not one byte");
        p.commandLanguage = language[0];
    }
    // Indexing creates the four lists empty. Without this, getval of a list with no files would
    // look like an unknown ValID, and setval could store a plain value under its name.
    for (const char* list : {"bitmaps", "labels", "autoform", "fonts"}) p.files[list];
    // "5" and "1:5" are the same address; the one that stands later in the file wins.
    if (j.contains("keys"))
        for (const auto& [key, hex] : j.at("keys").items())
            p.keys[parseKeyAddress(key)] = parseBytes(hex.get<std::string>(), p.id + " key " + key);
    if (j.contains("values"))
        for (const auto& [valId, text] : j.at("values").items()) p.values[valId] = text.get<std::string>();
    if (j.contains("selfTest")) p.selfTest = parseBytes(j.at("selfTest").get<std::string>(), p.id + " selfTest");
    // The presence of the field, even with an empty array, makes this a printer whose image
    // downloads add keys instead of file names.
    if (j.contains("nvImages")) {
        p.nvGraphics = true;
        p.nvImages = j.at("nvImages").get<std::vector<std::string>>();
    }
    if (j.contains("processSteps"))
        for (const auto& step : j.at("processSteps"))
            p.processSteps.push_back({step.at("value").get<std::string>(), step.at("code").get<int>()});
    // Must follow the creation of the empty lists, which it overwrites. A list name beyond those
    // four also becomes a ValID that getval answers.
    if (j.contains("files"))
        for (const auto& [list, names] : j.at("files").items()) p.files[list] = names.get<std::vector<std::string>>();
    return p;
}
} // namespace

Bytes parseBytes(const std::string& hex, const std::string& what) {
    const auto units = parseHexUnits(hex);
    if (!units) throw std::runtime_error("bad hex text in " + what);
    Bytes bytes;
    for (uint16_t u : *units) {
        // The parsed units are 16 bits wide, so a larger one is refused here; the cast below would
        // cut 1FF to FF.
        if (u > 0xFF) throw std::runtime_error("not a byte in " + what);
        bytes.push_back(static_cast<uint8_t>(u));
    }
    return bytes;
}

std::vector<Printer> parsePrinters(const nlohmann::ordered_json& fixture) {
    std::vector<Printer> printers;
    // The library's exceptions do not derive from std::runtime_error, so they are translated to
    // keep the promise of the header. The errors thrown by parsePrinter itself pass through
    // unchanged. One bad printer fails the whole list.
    try {
        for (const auto& j : fixture.at("printers")) printers.push_back(parsePrinter(j));
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(std::string("bad printer fixture: ") + e.what());
    }
    return printers;
}

std::vector<Printer> loadPrinters(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    nlohmann::ordered_json fixture;
    // Syntax errors get the file's path here. Errors in the content come from parsePrinters,
    // outside this try block, and carry the printer's or field's name instead.
    try {
        in >> fixture;
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
    return parsePrinters(fixture);
}

} // namespace molv::sim
