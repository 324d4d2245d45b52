// The broadcast search and settings frames: the printer record a search yields, and the frames that
// address one printer by its serial number (packet number, command, checksum) with their echoes.
#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace molv {

// A printer found by the broadcast search.
struct Device {
    using Json = nlohmann::ordered_json;

    QString sn;
    QString port;
    QString mask;
    QString gateway;
    QString ip;
    bool dhcp = false;
    int type = 1; // 1 wired, 2 Wi-Fi

    // One entry of the search reply. Nothing when its "SN" is no usable serial number (see
    // broadcast_frame::isUsableSn); texts that are missing become empty, a missing port "null".
    static std::optional<Device> fromMap(const Json& entry);
    Json toMap() const;
    QString toJson() const;
    bool operator==(const Device&) const = default;
};

namespace broadcast_frame {

using Json = nlohmann::ordered_json;

// The items of getKeyByNetOrWifi.
enum Item { dhcpItem = 0, ipItem = 1, maskItem = 2, gatewayItem = 3 };

// The hex text of the bare getval "printer_message" that the search sends.
QString searchHex();
// n as two lower-case hex digits.
QString getPackNoHex(int n);
// The checksum of a frame's hex text (every byte before the checksum): the sum modulo 256 shifted right
// once, as two lower-case hex digits.
QString calculateCode(const QString& frameHex);
// The setkey command of the item for the interface (type 1 wired, any other Wi-Fi); the empty text for
// an empty value, another item, or a value the key cannot take.
QString getKeyByNetOrWifi(int type, int item, const QString& value);
// The fixed commands of a sequence.
QString unlockCommand();
QString saveCommand();
QString resetCommand();

// Whether the serial number can stand in a tag: not empty, no double quote, no control character.
bool isUsableSn(const QString& sn);
// cfg" <the serial number's bytes> " as hex text.
QString tag(const QString& sn);
// The whole frame: tag, packet number, command, checksum, single blanks between the bytes and none at
// the end (a command's trailing blank is dropped).
QString frame(const QString& tag, int packet, const QString& command);

// The printers that a search reply lists, in its order, without the entries that are no usable
// printer; none for a reply other than one of code 0.
std::optional<QList<Device>> searchReply(const Json& reply);

// The echo that confirms the frame with this packet number: the packet byte, then the serial number's
// bytes (given as hex text).
QByteArray sendCodeTag(int packet, const QString& snHex);
// The echo received: for a reply with code 0, the bytes of its `data` without the white space at its
// end (bytes 9 to 13 and blanks); else nothing.
QByteArray returnTag(const Json& reply);
// The bytes without the white space at their end (9 to 13 and blanks).
QByteArray trimmedEnd(QByteArray bytes);
// Whether the received echo confirms the frame: both compared without white space at their end (so a
// serial number that ends in a blank is confirmed too).
bool confirms(const QByteArray& received, const QByteArray& expected);
// Bytes as the log shows them: "[1, 65, 49]".
QString bytesList(const QByteArray& bytes);

// An address box's text as it will be sent: the empty text for one whose four boxes are all empty.
QString sentAddress(const QString& text);
// Four dot-separated decimal numbers from 0 to 255, digits only.
bool isAddress(const QString& text);

} // namespace broadcast_frame
} // namespace molv
