// One simulated printer: its identity, connection, parameter store, status, stored files and the output
// it has produced but nobody has read yet.
#pragma once
#include "platform/device_service/hex_text.h"
#include "platform/device_service/v1_command.h"

#include <compare>
#include <deque>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace molv::sim {

enum class PrinterKind { Usb, Com, NetLabel, NetPos };

inline bool isNet(PrinterKind kind) {
    return kind == PrinterKind::NetLabel || kind == PrinterKind::NetPos;
}

struct CommandRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A key parameter lives at a level (01 for parameters; 00 holds the identity the printer reports).
struct KeyAddress {
    uint8_t level = 1;
    uint16_t id = 0;
    auto operator<=>(const KeyAddress&) const = default;
};

struct Download {
    bool active = false;
    int polls = 0; // progress polls answered since the download started
    std::string type, method, path;
};

// One scripted answer to GetProcess: the progress text and the progress code in `custom`.
struct ProcessStep {
    std::string value;
    int code = 0;
};

struct Printer {
    std::string id; // the fixture's name for the printer, used by tests and fault rules
    PrinterKind kind = PrinterKind::Usb;
    std::string name, sn;
    std::string serialPort; // COM printers: the port name that PrinterOpen sends as "type"
    std::string ip;
    int port = 0;
    std::string mask, gateway;
    bool dhcp = false, wifi = false;
    std::string model, firmware;
    int dpi = 203;
    bool attached = true; // a detached USB printer is neither listed nor opened

    std::map<KeyAddress, Bytes> keys;
    std::map<std::string, std::string> values; // by ValID
    Bytes status; // the 5- or 20-byte status form
    std::map<std::string, std::vector<std::string>> files; // "bitmaps", "labels", "autoform", "fonts"
    // The advanced downloads ("firmware", "wifi firmware", "font", "webfile"): the file name of the
    // last one of each type that finished.
    std::map<std::string, std::string> installed;
    bool unlocked = false;
    int paramZoneSaves = 0; // do "save_param_zone" received
    // A certificate step: do "wifi_client_cert", "wifi_client_key" or "wifi_root_ca" names what the
    // next WriteAndReadDataExist carries; the printer keeps each accepted PEM text by that name.
    std::string armedCertificate;
    std::map<std::string, std::string> certificates;
    Bytes pending; // output waiting to be read
    Download download;
    int downloadPolls = 2; // progress polls a download takes to finish
    // When not empty, GetProcess answers these steps in order instead of counting polls; a step of
    // "100" with code 0 ends the download.
    std::deque<ProcessStep> processSteps;
    // A receipt printer keeps its images as ESC/POS NV graphics under two-character keys; its image
    // downloads add a key instead of a file name.
    bool nvGraphics = false;
    std::vector<std::string> nvImages;
    Bytes received; // every raw byte written outside "& V1" commands, in order
    // What do "disp_configuration" answers; none given: a page made of the printer's identity.
    std::optional<Bytes> selfTest;
    Bytes selfTestPage() const;

    // The raw printer language of one write: kept, and the NV graphics functions of GS ( L run.
    void receiveRaw(const Bytes& bytes);
    // A finished download joins its kind's list (or, for a receipt printer's image, the keys; for an
    // advanced download, `installed`).
    void finishDownload();
    // The command language the printer names when asked (key 312 at level 01): 00 ZPL, 01 CPCL,
    // 02 plain text; none: the key is an ordinary stored one.
    std::optional<uint8_t> commandLanguage;

    // Runs one command; its answer, if any, joins the pending output. A value the printer cannot
    // hold throws CommandRefused and changes nothing.
    void execute(const V1Command& command);
    Bytes takePending();
    // The payload of the armed certificate step: kept when it holds a PEM block of the armed kind.
    // Disarms; false when refused or when nothing was armed.
    bool takeCertificate(const Units& payload);

    // What getval of the ValID answers, or nothing when the printer does not know it.
    std::optional<Bytes> readValue(const std::string& valId) const;
    // What getkey answers: the stored bytes cut or padded to the asked length.
    std::optional<Bytes> readKey(KeyAddress address, size_t length) const;
};

std::string kindName(PrinterKind kind);

// The do names that arm a certificate step, and the PEM label each one takes.
bool isCertificateCommand(const std::string& name);
// Whether the text holds a begin line of the label followed by its end line.
bool holdsPemBlock(const std::string& text, const std::string& label);

} // namespace molv::sim
