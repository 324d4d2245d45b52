/*
 * Turns search entries into Device records, builds the hex text of the frames that address one
 * printer, and judges the echoes. frame() joins tag, packet number and command and ends them with
 * the checksum from calculateCode(); confirms() then compares the bytes from returnTag() with
 * those from sendCodeTag(). Nothing is remembered between calls, so the caller counts the packets
 * and must use the same number for a frame and its expected echo.
 */
#include "app/system_setting/auto_set/broadcast_frame.h"

#include "app/tool/codec/codec_error.h"
#include "app/tool/codec/custom_instruction.h"
#include "app/tool/codec/hex_transfer.h"
#include "app/tool/console.h"
#include "app/tool/redact.h"

#include <QStringList>

namespace molv {

namespace {
// A number or null under the key reads as empty text, since get() for a string would throw on it.
QString textOf(const Device::Json& entry, const char* key) {
    if (!entry.contains(key) || !entry.at(key).is_string()) return {};
    return QString::fromStdString(entry.at(key).get<std::string>());
}

// The port is shown only: whatever the entry holds, as text.
QString portOf(const Device::Json& entry) {
    if (!entry.contains("port") || entry.at("port").is_null()) return QStringLiteral("null");
    const auto& port = entry.at("port");
    if (port.is_string()) return QString::fromStdString(port.get<std::string>());
    return QString::fromStdString(port.dump());
}

// Bytes from 0x80 up never match, whether char is signed or not.
bool isTrailingSpace(char c) {
    return c == ' ' || (c >= 9 && c <= 13);
}
} // namespace

std::optional<Device> Device::fromMap(const Json& entry) {
    if (!entry.is_object()) return std::nullopt;
    Device d;
    d.sn = textOf(entry, "SN");
    if (!broadcast_frame::isUsableSn(d.sn)) return std::nullopt;
    d.port = portOf(entry);
    d.mask = textOf(entry, "mask");
    d.gateway = textOf(entry, "gateway");
    d.ip = textOf(entry, "IP");
    d.dhcp = textOf(entry, "dhcp") == QLatin1String("DHCP");
    // Any text other than exactly "WIFI", a missing one included, makes the printer a wired one.
    d.type = textOf(entry, "type") == QLatin1String("WIFI") ? 2 : 1;
    return d;
}

// Not the reverse of fromMap(): the keys are lower case and only two, so fromMap() would refuse
// this object for want of "SN".
Device::Json Device::toMap() const {
    Json map = Json::object();
    map["ip"] = ip.toStdString();
    map["sn"] = sn.toStdString();
    return map;
}

QString Device::toJson() const {
    return QString::fromStdString(toMap().dump());
}

namespace broadcast_frame {

QString searchHex() {
    return hex_transfer::strToHexString(QStringLiteral("getval \"printer_message\""));
}

QString getPackNoHex(int n) {
    // Two digits are a minimum width: 10 gives "0a", but 256 would give "100", so n must stay
    // within 0 to 255.
    return QStringLiteral("%1").arg(n, 2, 16, QLatin1Char('0'));
}

QString calculateCode(const QString& frameHex) {
    unsigned sum = 0;
    // For "63 66 67 22" the sum is 99 + 102 + 103 + 34 = 338; modulo 256 that is 82, and shifted
    // right once 41, so the code is "29". A part that is no hex number adds 0.
    for (const QString& part : frameHex.split(u' ', Qt::SkipEmptyParts)) sum += part.toUInt(nullptr, 16) & 0xFF;
    console::print(QStringLiteral("SNSum ") + QString::number(sum));
    return getPackNoHex(int((sum % 256) >> 1));
}

QString getKeyByNetOrWifi(int type, int item, const QString& value) {
    // Addresses and the DHCP flag are printer parameter values: never printed.
    console::print(QStringLiteral("获取code时传入的value") + redact::hidden(value));
    const bool wired = type == 1;
    console::print(wired ? QStringLiteral("这是net") : QStringLiteral("这是wifi"));
    if (value.isEmpty()) return {};
    int key = 0;
    int keyType = 108;
    // The key depends on item and interface: the mask is key 102 when wired and 134 on Wi-Fi. Only
    // the DHCP flag changes the key type.
    switch (item) {
    case dhcpItem:
        key = wired ? 100 : 130;
        keyType = 101;
        break;
    case ipItem: key = wired ? 101 : 129; break;
    case maskItem: key = wired ? 102 : 134; break;
    case gatewayItem: key = wired ? 103 : 133; break;
    default: return {};
    }
    try {
        return custom_instruction::setKey(key, 0, keyType, 0, 1, value);
    } catch (const CodecError&) {
        // A refused value ends as the empty text, like an empty one, so callers have a single
        // failure to test for.
        return {};
    }
}

QString unlockCommand() {
    return custom_instruction::doCommand(QStringLiteral("unlock_para"));
}

QString saveCommand() {
    return custom_instruction::doCommand(QStringLiteral("save_param_zone"));
}

QString resetCommand() {
    return custom_instruction::doCommand(QStringLiteral("reset_printer"));
}

// tag() puts the serial number between two double quotes, so a quote inside it would end it early.
bool isUsableSn(const QString& sn) {
    if (sn.isEmpty()) return false;
    for (const QChar c : sn)
        if (c == u'"' || c.category() == QChar::Other_Control) return false;
    return true;
}

QString tag(const QString& sn) {
    return QStringLiteral("63 66 67 22 ") + hex_transfer::strToHexString(sn) + QStringLiteral(" 22");
}

QString frame(const QString& tag, int packet, const QString& command) {
    // The checksum covers the packet number too, so a retry under a new number needs the whole
    // frame built again.
    const QString body = tag + u' ' + getPackNoHex(packet) + u' ' + command.trimmed();
    return body + u' ' + calculateCode(body);
}

std::optional<QList<Device>> searchReply(const Json& reply) {
    if (!reply.is_object() || !reply.contains("code") || reply["code"] != 0) return std::nullopt;
    // From here on the reply counts as a success: without a printer list the result is an empty
    // list, not nullopt, which the search reports as a failure.
    QList<Device> found;
    if (reply.contains("custom") && reply["custom"].is_object() && reply["custom"].contains("printerlist") &&
        reply["custom"]["printerlist"].is_array()) {
        for (const Json& entry : reply["custom"]["printerlist"])
            if (auto d = Device::fromMap(entry)) found.append(*d);
    }
    return found;
}

// Packet 1 with "41 31" gives the bytes 1, 65, 49.
QByteArray sendCodeTag(int packet, const QString& snHex) {
    return QByteArray(1, char(packet & 0xFF)) + hex_transfer::hexToUin8List(snHex);
}

QByteArray returnTag(const Json& reply) {
    if (!reply.is_object() || !reply.contains("code") || !reply["code"].is_number_integer() || reply["code"] != 0)
        return {};
    if (!reply.contains("data") || !reply["data"].is_string()) return {};
    const std::string& data = reply["data"].get_ref<const std::string&>();
    // The length is passed along, so a zero byte in the data does not cut the echo short.
    return trimmedEnd(QByteArray(data.data(), qsizetype(data.size())));
}

QByteArray trimmedEnd(QByteArray bytes) {
    // Only the end: the packet number itself may be a white-space byte (9 to 13).
    qsizetype end = bytes.size();
    while (end > 0 && isTrailingSpace(bytes[end - 1])) --end;
    bytes.truncate(end);
    return bytes;
}

bool confirms(const QByteArray& received, const QByteArray& expected) {
    // returnTag() gives empty bytes for a failed reply, and these must never confirm a frame.
    return !received.isEmpty() && trimmedEnd(received) == trimmedEnd(expected);
}

QString bytesList(const QByteArray& bytes) {
    QStringList numbers;
    // Without the cast a byte such as 0xE9 would show as -23 where char is signed, not as 233.
    for (const char b : bytes) numbers << QString::number(static_cast<unsigned char>(b));
    return u'[' + numbers.join(QStringLiteral(", ")) + u']';
}

QString sentAddress(const QString& text) {
    QString rest = text;
    // remove() changes its text in place, hence the copy. "..." becomes empty, while "1..." is
    // returned whole and left for isAddress() to refuse.
    return rest.remove(u'.').trimmed().isEmpty() ? QString() : text;
}

bool isAddress(const QString& text) {
    // split() keeps empty parts: "1.2.3." has four, and the empty last one is refused below.
    const QStringList parts = text.split(u'.');
    if (parts.size() != 4) return false;
    for (const QString& part : parts) {
        // The limit of three digits keeps toInt() from overflowing; "256" passes here and fails
        // the range test.
        if (part.isEmpty() || part.size() > 3) return false;
        for (const QChar c : part)
            if (c < u'0' || c > u'9') return false;
        if (part.toInt() > 255) return false;
    }
    return true;
}

} // namespace broadcast_frame
} // namespace molv
