// The broadcast frames without a service: the record a search entry gives, packet numbers, checksums,
// the setkey commands per interface, whole frames and the echo comparison.
#include "app/system_setting/auto_set/broadcast_frame.h"
#include "app/tool/codec/custom_instruction.h"
#include "app/tool/codec/hex_transfer.h"

#include <gtest/gtest.h>

namespace molv {
namespace {

using Json = nlohmann::ordered_json;
namespace bf = broadcast_frame;

// The setkey command's text part, before its byte tail.
QString setKeyHead() {
    // The decimal character codes become hex bytes here: 27 and 28 give 1b 1c, 13 and 10 give 0d
    // 0a. Tests append the tail directly, so the blank between the two parts has to come from this
    // text.
    return custom_instruction::dataProcess(QStringLiteral("&#027;&#028;& V1 setkey&#013;&#010;"));
}

// Pins one frame byte by byte: the quoted serial number, the packet number, the command and the
// checksum. In the worked frame the bytes before the checksum add up to 2280; the low byte of that
// is 232, and half of it is 116, or 74 in hex.
TEST(BroadcastFrame, WorkedExampleAndChecksums) {
    EXPECT_EQ(
        bf::frame(bf::tag(QStringLiteral("A1")), 1, bf::unlockCommand()),
        QStringLiteral("63 66 67 22 41 31 22 01 1b 1c 26 20 56 31 20 64 6f 20 22 75 6e 6c 6f 63 6b 5f 70 61 72 61 "
                       "22 0d 0a 74"));
    struct Case {
        QString hex;
        QString code;
    };
    // The checksum is the low byte of the sum, halved and rounded down. For 2031 the low byte is
    // 239, half is 119, which is 77 in hex. A sum of 256 has a low byte of 0 and so gives 00.
    const Case cases[] = {
        {QStringLiteral("ff ff ff ff ff ff ff f6"), QStringLiteral("77")}, // 2031
        {QStringLiteral("00"), QStringLiteral("00")},
        {QStringLiteral("ff 01"), QStringLiteral("00")}, // 256
        {QStringLiteral("ff"), QStringLiteral("7f")},
        {QStringLiteral("FF FF FF FF FF FF FF F6 "), QStringLiteral("77")}, // either case, a blank at the end
    };
    for (const Case& c : cases) EXPECT_EQ(bf::calculateCode(c.hex), c.code) << c.hex.toStdString();
    // Packet numbers take two lower-case digits, padded with a zero, so 10 is "0a" and fills one
    // byte of the frame.
    for (const auto& [n, hex] : std::vector<std::pair<int, QString>>{{1, "01"}, {10, "0a"}, {17, "11"}, {255, "ff"}})
        EXPECT_EQ(bf::getPackNoHex(n), hex);
    // The search command is 24 bytes long and begins without the serial-number tag, since it is
    // meant for printers not yet known.
    EXPECT_EQ(bf::searchHex(),
              QStringLiteral("67 65 74 76 61 6c 20 22 70 72 69 6e 74 65 72 5f 6d 65 73 73 61 67 65 22"));
    // The serial number goes out as UTF-8, so one accented letter takes two bytes between the
    // quotes.
    EXPECT_EQ(bf::tag(QStringLiteral("é")), QStringLiteral("63 66 67 22 c3 a9 22"));
}

// Frames are joined from parts that are hex text themselves, so a part with a stray blank at its
// end would show as a double blank or one at the end. Three fixed commands and one setkey command
// are tried with the same tag and packet number.
TEST(BroadcastFrame, FramesHaveSingleBlanksAndNoneAtTheEnd) {
    const QString tag = bf::tag(QStringLiteral("SN-1"));
    for (const QString& command : {bf::unlockCommand(), bf::saveCommand(), bf::resetCommand(),
                                   bf::getKeyByNetOrWifi(1, bf::ipItem, "10.0.0.1")}) {
        const QString frame = bf::frame(tag, 3, command);
        EXPECT_FALSE(frame.contains(QStringLiteral("  "))) << frame.toStdString();
        EXPECT_FALSE(frame.endsWith(u' ')) << frame.toStdString();
        EXPECT_TRUE(frame.startsWith(tag + QStringLiteral(" 03 1b 1c")));
        // The checksum covers every byte before it.
        EXPECT_EQ(frame.right(2), bf::calculateCode(frame.chopped(3)));
    }
}

TEST(BroadcastFrame, KeysByInterfaceAndItem) {
    struct Case {
        int type;
        int item;
        QString value;
        QString tail; // empty: no command
    };
    // The Wi-Fi keys do not follow the wired order: there the address is 81 and DHCP is 82, while
    // wired DHCP is 64 and the address 65. An unknown item, an empty value or an address without
    // four filled parts gives no command.
    const Case cases[] = {
        {1, bf::dhcpItem, "1", "01 64 00 01 01"},
        {1, bf::ipItem, "192.168.1.100", "01 65 00 04 c0 a8 01 64"},
        {1, bf::maskItem, "255.255.255.0", "01 66 00 04 ff ff ff 00"},
        {1, bf::gatewayItem, "192.168.1.1", "01 67 00 04 c0 a8 01 01"},
        {2, bf::dhcpItem, "0", "01 82 00 01 00"},
        {2, bf::ipItem, "10.0.0.5", "01 81 00 04 0a 00 00 05"},
        {2, bf::maskItem, "255.0.0.0", "01 86 00 04 ff 00 00 00"},
        {2, bf::gatewayItem, "10.0.0.1", "01 85 00 04 0a 00 00 01"},
        {0, bf::ipItem, "10.0.0.5", "01 81 00 04 0a 00 00 05"}, // any type but 1 is Wi-Fi
        {1, bf::ipItem, "", ""},
        {1, 4, "1.2.3.4", ""},
        {1, -1, "1", ""},
        {1, bf::ipItem, "1.2.3", ""},
        {1, bf::ipItem, "192.168..1", ""},
    };
    for (const Case& c : cases) {
        // The result is lowered before comparing, so the case of the hex digits in the value is
        // left open.
        const QString got = bf::getKeyByNetOrWifi(c.type, c.item, c.value);
        const QString want = c.tail.isEmpty() ? QString() : setKeyHead() + c.tail;
        EXPECT_EQ(got.toLower(), want) << c.type << " " << c.item << " " << c.value.toStdString();
    }
}

// An entry becomes a device only if it is an object whose SN is a non-empty string without quotes
// or control characters. The tag puts the serial number between quotes, so a quote inside it would
// end the tag early.
TEST(BroadcastFrame, DeviceFromSearchEntries) {
    struct Case {
        const char* entry;
        std::optional<Device> device;
    };
    const Device full{"SN1", "9100", "255.255.255.0", "192.168.1.1", "192.168.1.5", true, 2};
    // The port is turned into text whatever its type, and a missing or null one becomes "null".
    // Other fields that are not strings become empty. "DHCP" and "WIFI" count only in capitals:
    // "wifi" gives type 1, the same as no type at all.
    const Case cases[] = {
        {R"({"IP":"192.168.1.5","SN":"SN1","port":9100,"mask":"255.255.255.0","gateway":"192.168.1.1",
             "dhcp":"DHCP","type":"WIFI"})",
         full},
        {R"({"SN":"SN1","port":"9100"})", Device{"SN1", "9100", "", "", "", false, 1}},
        {R"({"SN":"SN1"})", Device{"SN1", "null", "", "", "", false, 1}},
        {R"({"SN":"SN1","port":null,"IP":5,"mask":["x"],"dhcp":"dhcp","type":"wifi"})",
         Device{"SN1", "null", "", "", "", false, 1}},
        {R"({"SN":"SN1","port":true,"dhcp":"STATIC","type":"ETH"})", Device{"SN1", "true", "", "", "", false, 1}},
        {R"({"IP":"1.2.3.4"})", std::nullopt},
        {R"({"SN":""})", std::nullopt},
        {R"({"SN":12})", std::nullopt},
        {R"({"SN":"A\"B"})", std::nullopt},
        {R"({"SN":"A\nB"})", std::nullopt},
        {R"({"SN":"A\u0001"})", std::nullopt},
        {R"("SN1")", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(Device::fromMap(Json::parse(c.entry)), c.device) << c.entry;
    // Only the address and the serial number are written out, in this fixed order; the mask,
    // gateway, port and flags are left behind.
    EXPECT_EQ(full.toMap().dump(), R"({"ip":"192.168.1.5","sn":"SN1"})");
    EXPECT_EQ(full.toJson(), QStringLiteral(R"({"ip":"192.168.1.5","sn":"SN1"})"));
}

// An echo is the packet number as one byte followed by the serial number. The numbers 9, 10 and 13
// are themselves tab, line feed and carriage return, so trimming the front as well would remove
// them and a good echo would be refused.
TEST(BroadcastFrame, EchoesLoseWhiteSpaceAtTheirEndOnly) {
    const QString snHex = hex_transfer::strToHexString(QStringLiteral("A1"));
    auto reply = [](int code, const std::string& data) { return Json{{"code", code}, {"data", data}}; };
    struct Case {
        Json reply;
        int packet;
        bool confirmed;
    };
    // The strings are split after the packet byte because a hex escape takes all hex digits that
    // follow, and the A and 1 of the serial number would be read as part of it. An error code,
    // missing data or data that is not text confirms nothing.
    const Case cases[] = {
        {reply(0, "\x01"
                  "A1"),
         1, true},
        {reply(0, "\x01"
                  "A1\r\n "),
         1, true},
        {reply(0, "\x01"
                  "A1"),
         2, false}, // stale: the previous frame's number
        {reply(0, "\x09"
                  "A1"),
         9, true},
        {reply(0, "\x0a"
                  "A1"),
         10, true},
        {reply(0, "\x0d"
                  "A1\t"),
         13, true},
        {reply(0, "A1"), 10, false},
        {reply(0, " \x01"
                  "A1"),
         1, false},
        {reply(1, "\x01"
                  "A1"),
         1, false},
        {reply(0, ""), 1, false},
        {Json{{"code", 0}}, 1, false},
        {Json{{"code", 0}, {"data", 1}}, 1, false},
        {Json(), 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bf::confirms(bf::returnTag(c.reply), bf::sendCodeTag(c.packet, snHex)), c.confirmed)
            << c.reply.dump() << " packet " << c.packet;
    // Packet 10 is sent as a line feed in front of the serial number, and it must stay there for
    // the comparison to work.
    EXPECT_EQ(bf::sendCodeTag(10, snHex), QByteArray("\nA1"));
    EXPECT_EQ(bf::sendCodeTag(1, hex_transfer::strToHexString(QStringLiteral("é"))), QByteArray("\x01\xc3\xa9"));
    // The byte list shows decimal values, so A and 1 appear as 65 and 49.
    EXPECT_EQ(bf::bytesList(QByteArray("\x01"
                                       "A1")),
              QStringLiteral("[1, 65, 49]"));
    EXPECT_EQ(bf::bytesList(QByteArray()), QStringLiteral("[]"));
}

// sentAddress gives the text that would go out, and isAddress decides whether it may. They are
// separate because an empty field can mean "leave this setting alone", while a wrong one has to be
// refused.
TEST(BroadcastFrame, AddressesThatCanBeSent) {
    struct Case {
        QString text;
        QString sent;
        bool address;
    };
    // Four emptied boxes join to "...", which counts as empty. Other text passes through
    // unchanged, even with a leading blank, and is then judged as it stands: four plain decimal
    // numbers from 0 to 255, without signs or blanks.
    const Case cases[] = {
        {"192.168.1.1", "192.168.1.1", true},
        {"0.0.0.0", "0.0.0.0", true},
        {"255.255.255.255", "255.255.255.255", true},
        {"...", "", false},
        {"", "", false},
        {"192.168..1", "192.168..1", false},
        {"256.1.1.1", "256.1.1.1", false},
        {"1.2.3.4.5", "1.2.3.4.5", false},
        {"+1.2.3.4", "+1.2.3.4", false},
        {" 1.2.3.4", " 1.2.3.4", false},
        {"1.2.3.4444", "1.2.3.4444", false},
        {"a.b.c.d", "a.b.c.d", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bf::sentAddress(c.text), c.sent) << c.text.toStdString();
        EXPECT_EQ(bf::isAddress(c.text), c.address) << c.text.toStdString();
    }
}

} // namespace
} // namespace molv
