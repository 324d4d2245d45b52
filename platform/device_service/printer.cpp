// The simulated printer's answers to "& V1" commands. A few ValIDs and keys read or write the printer's
// own fields (status, resolution, identity, addresses, stored file lists); all others use the parameter
// store, which starts from factory values for the parameters of the sample model configurations.
#include "platform/device_service/printer.h"

#include "platform/device_service/parameter_defaults.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>
#include <set>
#include <utility>

namespace molv::sim {

namespace {
// The model name the printer reports to the level-00 query, and where it keeps its resolution.
constexpr KeyAddress kModelKey{0, 4};
constexpr KeyAddress kDpiKey{1, 253};
constexpr KeyAddress kCommandLanguageKey{1, 312};

// An empty text still gives one zero byte, so an empty answer differs from no answer in execute.
Bytes textAnswer(const std::string& text) {
    Bytes out(text.begin(), text.end());
    out.push_back(0); // the printer ends text answers like a C string
    return out;
}

// The identity fields that the sample configurations address as level-01 keys.
constexpr uint16_t kNameKey = 1, kFirmwareKey = 3, kModelParamKey = 4, kSerialKey = 5;
constexpr uint16_t kDhcpKey = 130, kIpKey = 131, kMaskKey = 132, kGatewayKey = 133;

// Address keys keep the address's bytes last-first.
Bytes addressBytes(const std::string& dotted) {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (std::sscanf(dotted.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d) != 4) return Bytes(4, 0);
    return {static_cast<uint8_t>(d), static_cast<uint8_t>(c), static_cast<uint8_t>(b), static_cast<uint8_t>(a)};
}

std::string dottedAddress(const Bytes& bytes) {
    Bytes b = bytes;
    b.resize(4, 0);
    return std::to_string(b[3]) + "." + std::to_string(b[2]) + "." + std::to_string(b[1]) + "." + std::to_string(b[0]);
}

// Undoes the terminator a client may send with a text: the text stops ahead of the first zero, or
// takes the whole value when there is none.
std::string cText(const Bytes& bytes) {
    return std::string(bytes.begin(), std::find(bytes.begin(), bytes.end(), 0));
}

// P is const in readKey and mutable in execute, and the pointer type follows it, so one table of
// ids serves both reading and writing. An empty result sends the caller on to its next case.
template <typename P>
auto identityText(P& p, const KeyAddress& a) -> std::optional<decltype(&p.name)> {
    if (a.level != 1) return std::nullopt;
    switch (a.id) {
    case kNameKey: return &p.name;
    case kFirmwareKey: return &p.firmware;
    case kModelParamKey: return &p.model;
    case kSerialKey: return &p.sn;
    default: return std::nullopt;
    }
}

// Kept apart from identityText because these fields are dotted text here but four reversed bytes
// in a key, so callers must convert with addressBytes and dottedAddress.
template <typename P>
auto identityAddress(P& p, const KeyAddress& a) -> std::optional<decltype(&p.name)> {
    if (a.level != 1) return std::nullopt;
    switch (a.id) {
    case kIpKey: return &p.ip;
    case kMaskKey: return &p.mask;
    case kGatewayKey: return &p.gateway;
    default: return std::nullopt;
    }
}

// The ValIDs of the value-addressed sample configurations that name identity fields.
template <typename P>
auto identityValue(P& p, const std::string& valId) -> std::optional<decltype(&p.name)> {
    if (valId == "version") return &p.firmware;
    if (valId == "model") return &p.model;
    if (valId == "serial_number") return &p.sn;
    if (valId == "printer_name") return &p.name;
    if (valId == "ip_addr") return &p.ip;
    if (valId == "netmask") return &p.mask;
    if (valId == "gateway") return &p.gateway;
    return std::nullopt;
}

// The resolution is an int: three value bytes always fit it, a fourth could overflow it.
constexpr size_t kMaxResolutionBytes = 3;

// The low byte comes first, so the loop runs from the end: 2C 01 gives 1, then 1 * 256 + 44 = 300.
// An empty value gives 0. The size check throws before execute assigns dpi, which keeps the old
// resolution.
int resolutionFromBytes(const Bytes& value) {
    if (value.size() > kMaxResolutionBytes)
        throw CommandRefused("the resolution key takes at most " + std::to_string(kMaxResolutionBytes) +
                             " value bytes, not " + std::to_string(value.size()));
    int dpi = 0;
    for (size_t i = value.size(); i-- > 0;) dpi = dpi * 256 + value[i];
    return dpi;
}

// from_chars takes no leading blank or plus sign and reports overflow in ec. The test of ptr
// against end refuses trailing text such as "300dpi". Throwing here leaves the printer's dpi as it
// was.
int resolutionFromText(const std::string& text) {
    int dpi = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, dpi);
    if (text.empty() || ec != std::errc() || ptr != end || dpi < 0)
        throw CommandRefused("the resolution is not a whole number from 0 to " +
                             std::to_string(std::numeric_limits<int>::max()) + ": " + text);
    return dpi;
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

// These spellings are the ones parseKind reads from a fixture, so a change here needs the same
// change there.
std::string kindName(PrinterKind kind) {
    switch (kind) {
    case PrinterKind::Usb: return "usb";
    case PrinterKind::Com: return "com";
    case PrinterKind::NetLabel: return "net(label)";
    case PrinterKind::NetPos: return "net(pos)";
    }
    return "usb";
}

// The order of the tests decides which source wins: live fields and file lists first, then the
// values store, then the identity fields, and the factory text last, so that whatever was set
// hides it. The status goes out as raw bytes without the closing zero of text answers.
std::optional<Bytes> Printer::readValue(const std::string& valId) const {
    if (valId == "printer_status") return status;
    if (valId == "dpi") return textAnswer(std::to_string(dpi));
    if (valId == "fw_version") return textAnswer(firmware);
    // The names go out separated by commas, as in "a.bmp,b.bmp". A known list without files
    // answers an empty text, not nothing.
    if (auto f = files.find(valId); f != files.end()) return textAnswer(join(f->second, ','));
    if (auto v = values.find(valId); v != values.end()) return textAnswer(v->second);
    if (auto field = identityValue(*this, valId)) return textAnswer(**field);
    if (valId == "dhcp") return textAnswer(dhcp ? "1" : "0");
    if (auto v = defaultValue(valId)) return textAnswer(*v);
    return std::nullopt;
}

std::optional<Bytes> Printer::readKey(KeyAddress address, size_t length) const {
    Bytes stored;
    // Model and resolution are tested ahead of the key store, so a stored key cannot hide them,
    // while a stored key does hide the identity and factory answers below. The resolution is built
    // from two or three bytes whatever length was asked: for length 1 the resize below cuts it,
    // for length 4 it pads it.
    if (address == kModelKey)
        stored.assign(model.begin(), model.end());
    else if (address == kDpiKey)
        stored = littleEndian(dpi, std::clamp(length, size_t{2}, kMaxResolutionBytes));
    else if (address == kCommandLanguageKey && commandLanguage)
        stored = Bytes{*commandLanguage};
    else if (auto k = keys.find(address); k != keys.end())
        stored = k->second;
    else if (auto field = identityText(*this, address))
        stored.assign((*field)->begin(), (*field)->end());
    else if (auto field = identityAddress(*this, address))
        stored = addressBytes(**field);
    else if (address == KeyAddress{1, kDhcpKey})
        stored = Bytes{static_cast<uint8_t>(dhcp ? 1 : 0)};
    else if (auto factory = defaultKey(address, *this))
        stored = *factory;
    else
        return std::nullopt;
    // "AB" asked with length 4 answers 41 42 00 00, and with length 1 just 41. A text that fills
    // the length therefore has no closing zero, and length 0 gives an empty answer.
    stored.resize(length, 0);
    return stored;
}

void Printer::execute(const V1Command& c) {
    // A missing argument reads as empty text, so no branch indexes past the list. A setval of
    // "dpi" without a value is then refused by resolutionFromText.
    const auto arg = [&](size_t i) { return i < c.args.size() ? c.args[i] : std::string(); };
    std::optional<Bytes> answer;
    if (c.verb == "getval") {
        answer = readValue(arg(0));
    } else if (c.verb == "setval") {
        // Names with a field of their own write that field, so getkey and selfTestPage see the
        // change too. Writes to the status and to the names of file lists are ignored, and what
        // remains goes to the values store.
        if (arg(0) == "dpi")
            dpi = resolutionFromText(arg(1));
        else if (arg(0) == "fw_version")
            firmware = arg(1);
        else if (auto field = identityValue(*this, arg(0)))
            **field = arg(1);
        else if (arg(0) == "dhcp")
            dhcp = arg(1) == "1";
        else if (arg(0) != "printer_status" && !files.count(arg(0)))
            values[arg(0)] = arg(1);
    } else if (c.verb == "getkey" && c.hasTail) {
        // A getkey or setkey whose byte tail was too short has hasTail false, matches no branch
        // and changes nothing.
        answer = readKey({c.level, c.keyId}, c.length);
    } else if (c.verb == "setkey" && c.hasTail) {
        // The setkey branches take the value's real size and do not look at the length byte. The
        // tests mirror those of readKey, so that a written identity field is read back from the
        // same place.
        const KeyAddress address{c.level, c.keyId};
        if (address == kDpiKey) {
            dpi = resolutionFromBytes(c.value);
        } else if (address == kModelKey) {
            model.assign(c.value.begin(), std::find(c.value.begin(), c.value.end(), 0));
        } else if (auto field = identityText(*this, address)) {
            **field = cText(c.value);
        } else if (auto field = identityAddress(*this, address)) {
            **field = dottedAddress(c.value);
        } else if (address == KeyAddress{1, kDhcpKey}) {
            // An empty value turns DHCP off, as a first byte of zero does.
            dhcp = !c.value.empty() && c.value[0] != 0;
        } else {
            keys[address] = c.value;
        }
    } else if (c.verb == "do") {
        // Only two of these commands can matter to later input: a certificate name arms the next
        // takeCertificate call, and "delete" edits a file list. An unknown name is ignored.
        const std::string name = arg(0);
        if (name == "unlock_para")
            unlocked = true;
        else if (name == "reset_printer")
            unlocked = false;
        else if (name == "save_param_zone")
            ++paramZoneSaves;
        else if (name == "disp_configuration")
            answer = selfTestPage();
        else if (isCertificateCommand(name))
            armedCertificate = name;
        else if (name == "delete" && c.args.size() == 3) {
            // The arguments are "delete", the list and the file name, compared whole. Deleting a
            // name that is not there leaves the list's content alone, and an unknown list name
            // creates an empty list.
            auto& list = files[arg(1)];
            list.erase(std::remove(list.begin(), list.end(), arg(2)), list.end());
        }
    }
    // Answers are appended, so two queries sent before one read come back joined, in the order of
    // the commands.
    if (answer) pending.insert(pending.end(), answer->begin(), answer->end());
}

Bytes Printer::selfTestPage() const {
    if (selfTest) return *selfTest;
    std::string page = "Self test\r\nModel: " + model + "\r\nSerial number: " + sn + "\r\nFirmware: " + firmware +
                       "\r\nResolution: " + std::to_string(dpi) + " dpi\r\n";
    // Printers without an IP address leave out the three network lines. The page has no closing
    // zero, unlike the text answers.
    if (!ip.empty()) page += "IP: " + ip + "\r\nMask: " + mask + "\r\nGateway: " + gateway + "\r\n";
    return Bytes(page.begin(), page.end());
}

bool isCertificateCommand(const std::string& name) {
    return name == "wifi_client_cert" || name == "wifi_client_key" || name == "wifi_root_ca";
}

// The end line is sought behind the begin line, so a stray end line ahead of it does not count.
// The label must match whole: "RSA PRIVATE KEY" is not taken for "PRIVATE KEY".
bool holdsPemBlock(const std::string& text, const std::string& label) {
    const std::string begin = "-----BEGIN " + label + "-----";
    const size_t at = text.find(begin);
    return at != std::string::npos && text.find("-----END " + label + "-----", at + begin.size()) != std::string::npos;
}

bool Printer::takeCertificate(const Units& payload) {
    // Disarming comes before the checks, so a refused payload also uses up the step and the do
    // command must be sent again.
    const std::string name = std::exchange(armedCertificate, std::string());
    if (name.empty()) return false;
    std::string text;
    for (const uint16_t unit : payload) {
        if (unit > 0xFF) return false; // PEM text travels as bytes
        text.push_back(static_cast<char>(unit));
    }
    if (!holdsPemBlock(text, name == "wifi_client_key" ? "PRIVATE KEY" : "CERTIFICATE")) return false;
    // A later accepted text replaces the earlier one of the same name.
    certificates[name] = text;
    return true;
}

void Printer::receiveRaw(const Bytes& bytes) {
    // The whole write is recorded first, whether or not the scan below finds a function in it.
    received.insert(received.end(), bytes.begin(), bytes.end());
    // GS ( L pL pH m fn [data]: pL/pH count the bytes from m on.
    for (size_t i = 0; i + 7 <= bytes.size(); ++i) {
        if (bytes[i] != 0x1D || bytes[i + 1] != 0x28 || bytes[i + 2] != 0x4C) continue;
        const size_t length = bytes[i + 3] | (bytes[i + 4] << 8);
        // The length must cover at least m and fn, and the function must end within this write.
        // Otherwise the scan moves on by one byte, and nothing is carried over to the next write.
        if (length < 2 || i + 5 + length > bytes.size()) continue;
        const uint8_t fn = bytes[i + 6];
        // With pL pH = 04 00 the length is 4: m, fn and two data bytes, at i + 7 and i + 8.
        const Bytes data(bytes.begin() + static_cast<std::ptrdiff_t>(i + 7),
                         bytes.begin() + static_cast<std::ptrdiff_t>(i + 5 + length));
        if (fn == 0x40 && data == Bytes{0x4B, 0x43}) {
            // The keys follow the three leading bytes without separators, which works because they
            // have two characters: "01" and "02" give 37 72 40 30 31 30 32 00.
            Bytes answer{0x37, 0x72, 0x40};
            for (const std::string& key : nvImages) answer.insert(answer.end(), key.begin(), key.end());
            answer.push_back(0);
            pending.insert(pending.end(), answer.begin(), answer.end());
        } else if (fn == 0x41 && data == Bytes{0x43, 0x4C, 0x52}) {
            nvImages.clear();
        } else if (fn == 0x42 && data.size() == 2) {
            const std::string key(data.begin(), data.end());
            nvImages.erase(std::remove(nvImages.begin(), nvImages.end(), key), nvImages.end());
        }
        // Together with the loop's own step this lands on the byte after the function, so its data
        // is not scanned as commands. A length of 4 moves i from 0 to 9.
        i += 4 + length;
    }
}

void Printer::finishDownload() {
    download.active = false;
    const std::string& path = download.path;
    // Both slash styles are accepted, so "C:\img\logo.bmp" gives "logo.bmp". A path that ends in a
    // slash gives an empty name, which the branches below do not record.
    const size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (download.type == "image" && nvGraphics) {
        // Takes the lowest free key from "01" to "99": with "01" and "03" in use the new image
        // gets "02". When all are taken, nothing is added.
        for (int n = 1; n < 100; ++n) {
            const std::string key = (n < 10 ? "0" : "") + std::to_string(n);
            if (std::find(nvImages.begin(), nvImages.end(), key) != nvImages.end()) continue;
            nvImages.push_back(key);
            break;
        }
        return;
    }
    static const std::set<std::string> kInstalled = {"firmware", "wifi firmware", "font", "webfile"};
    if (kInstalled.count(download.type) > 0) {
        if (!name.empty()) installed[download.type] = name;
        return;
    }
    static const std::map<std::string, std::string> kLists = {
        {"image", "bitmaps"}, {"template", "labels"}, {"auto template", "autoform"}, {"vector font", "fonts"}};
    const auto list = kLists.find(download.type);
    // A type that belongs to no list is dropped here, after the download has already been marked
    // as ended.
    if (list == kLists.end() || name.empty()) return;
    auto& names = files[list->second];
    // Downloading a file again keeps its single entry and its place in the list.
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

Bytes Printer::takePending() {
    Bytes out;
    // The swap leaves pending empty, so a byte is handed out once.
    out.swap(pending);
    return out;
}

} // namespace molv::sim
