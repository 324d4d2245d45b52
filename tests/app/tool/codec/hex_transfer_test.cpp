/*
 * Pins down the conversions between numbers, addresses, text and space-separated hex. Failure is
 * handled in three ways: a malformed address throws CodecError, hexToUin8List puts a byte in place
 * of each bad token, and parseHex reports the problem in its result. Letter case varies by
 * function and is part of the expected output.
 */
#include "app/tool/codec/codec_error.h"
#include "app/tool/codec/hex_transfer.h"

#include <gtest/gtest.h>

using namespace molv;
using namespace molv::hex_transfer;

TEST(HexTransfer, NumbersAndAddresses) {
    EXPECT_EQ(intToHex(10), QStringLiteral("0A"));
    EXPECT_EQ(intToHex(255), QStringLiteral("FF"));
    EXPECT_EQ(intToHex(256), QStringLiteral("100"));
    // With no width given, 300 (0x012c) takes two bytes, low byte first; the next call fixes the
    // width at four and fills it with the sign.
    EXPECT_EQ(decimalToLittleEndianHex(300), QStringLiteral("2c 01"));
    EXPECT_EQ(decimalToLittleEndianHex(-2, 4), QStringLiteral("fe ff ff ff"));
    EXPECT_EQ(decimalToLittleEndianHex(1, 1), QStringLiteral("01"));
    EXPECT_EQ(decimalValueToHex(QStringLiteral("192.168.1.10")), QStringLiteral("0A 01 A8 C0"));
    EXPECT_EQ(formatterMacValue(QStringLiteral("aa:bb")), QStringLiteral("aa bb"));
    for (const char* bad : {"1.2.3", "1.2.3.4.5", "1.2.3.256", "1.-2.3.4", "1..3.4", "", "1.2.3.x"})
        EXPECT_THROW(decimalValueToHex(QString::fromLatin1(bad)), CodecError) << bad;
}

TEST(HexTransfer, Texts) {
    EXPECT_EQ(strToHexString(QStringLiteral("AB")), QStringLiteral("41 42"));
    EXPECT_EQ(strToHexString(QStringLiteral("AB"), 4), QStringLiteral("41 42 00 00"));
    // The length is a minimum: short text is padded with 00, longer text isn't cut.
    EXPECT_EQ(strToHexString(QStringLiteral("ABC"), 2), QStringLiteral("41 42 43"));
    EXPECT_EQ(strToHexString(QStringLiteral("é")), QStringLiteral("c3 a9"));

    EXPECT_EQ(hexToUin8List(QString()), QByteArray(1, '\0'));
    // Splitting keeps empty tokens, so the double space and the trailing one each add a zero byte.
    EXPECT_EQ(hexToUin8List(QStringLiteral("41  42 ")), QByteArray("A\0B\0", 4));
    // An unreadable token becomes 0, while 1ff and -1 keep their low eight bits, ff.
    EXPECT_EQ(hexToUin8List(QStringLiteral("zz 1ff -1")), QByteArray("\0\xff\xff", 3));

    EXPECT_EQ(hexToString(QStringLiteral("41 42 00")), QStringLiteral("AB"));
    EXPECT_EQ(hexToString(QStringLiteral("41 42")), QStringLiteral("AB"));
    // One trailing 00 is dropped after other text, but a lone 00 stays as a character.
    EXPECT_EQ(hexToString(QStringLiteral("00")), QString(QChar(0)));
    EXPECT_EQ(hexToString(QStringLiteral("41 ff 42")), QStringLiteral("A\uFFFDB"));
    EXPECT_EQ(hexToString(QStringLiteral("e4 b8 ad")), QStringLiteral("中"));
}

TEST(HexTransfer, HexNumbers) {
    const struct {
        const char* digits;
        std::optional<std::uint64_t> value;
        // Separates overflow from bad digits, as value is empty for both. Seventeen significant
        // digits already overflow, so the last case is too large despite its z.
        bool tooLarge;
    } cases[] = {
        {"0", 0, false},
        {"aF09", 0xaf09, false},
        {"ffffffffffffffff", 0xffffffffffffffffu, false},
        {"0000000000000000001", 1, false}, // leading zeros are no bits
        {"", std::nullopt, false},
        {"1g", std::nullopt, false},
        {" 1", std::nullopt, false},
        {"-1", std::nullopt, false},
        {"10000000000000000", std::nullopt, true},
        {"10000000000000000z", std::nullopt, true},
    };
    for (const auto& c : cases) {
        const HexNumber n = parseHex(QString::fromLatin1(c.digits));
        EXPECT_EQ(n.value, c.value) << c.digits;
        EXPECT_EQ(n.tooLarge, c.tooLarge) << c.digits;
    }
}
