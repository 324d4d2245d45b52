/*
 * Compares the HTML reference decoder and the printer command builders with exact strings.
 * Commands are expected as complete hex dumps, so a change in spacing, letter case or byte order
 * fails a test. The cases move from decoding references, through quoted text commands, to key
 * commands that append binary parameters to a text line. Values that can't be sent or encoded are
 * expected to throw, not to yield a partial command.
 */
#include "app/tool/codec/codec_error.h"
#include "app/tool/codec/custom_instruction.h"
#include "app/tool/codec/html_unescape.h"

#include <gtest/gtest.h>

using namespace molv;
using namespace molv::custom_instruction;

namespace {
// The command hex of the text part of a key command.
const QString kGetkey = QStringLiteral("1b 1c 26 20 56 31 20 67 65 74 6b 65 79 0d 0a ");
// Differs from kGetkey in one byte, 73 for 67. The trailing space in both lets the parameter bytes
// be appended directly.
const QString kSetkey = QStringLiteral("1b 1c 26 20 56 31 20 73 65 74 6b 65 79 0d 0a ");
} // namespace

TEST(HtmlUnescape, DecodesNumericAndNamedReferences) {
    struct Case {
        QString in, out;
    };
    // Numbers that name no character (0, the surrogate d800, 99999999) become U+FFFD, while 128
    // follows the HTML rule that maps it to the euro sign. Incomplete or unknown references stay
    // as they were written, as the last row shows.
    const std::vector<Case> cases{
        {QStringLiteral("&#027;&#028;& V1 x&#013;&#010;"), QStringLiteral("\x1b\x1c& V1 x\r\n")},
        {QStringLiteral("a&amp;b"), QStringLiteral("a&b")},
        {QStringLiteral("&lt;&gt;&quot;"), QStringLiteral("<>\"")},
        {QStringLiteral("&#x4e2d;&#X41;"), QStringLiteral("中A")},
        {QStringLiteral("&#65"), QStringLiteral("A")}, // no ";" still decodes
        {QStringLiteral("&ampx"), QStringLiteral("&x")}, // legacy name without ";"
        {QStringLiteral("&notit;"), QStringLiteral("¬it;")}, // longest match
        {QStringLiteral("&NotEqualTilde;"), QStringLiteral("\u2242\u0338")}, // two characters
        {QStringLiteral("&#x1F600;"), QStringLiteral("\U0001F600")},
        {QStringLiteral("&#0;&#xD800;&#99999999;"), QStringLiteral("\uFFFD\uFFFD\uFFFD")},
        {QStringLiteral("&#128;"), QStringLiteral("\u20AC")},
        {QStringLiteral("& &# &#x &unknown; &"), QStringLiteral("& &# &#x &unknown; &")},
    };
    for (const Case& c : cases) EXPECT_EQ(htmlUnescape(c.in), c.out) << c.in.toStdString();
}

TEST(CommandHex, TextCommands) {
    EXPECT_EQ(getVal(QStringLiteral("printer_status")),
              QStringLiteral("1b 1c 26 20 56 31 20 67 65 74 76 61 6c 20 22 70 72 69 6e 74 65 72 5f 73 74 61 74 75 73 "
                             "22 0d 0a "));
    EXPECT_EQ(doCommand(QStringLiteral("a")), QStringLiteral("1b 1c 26 20 56 31 20 64 6f 20 22 61 22 0d 0a "));
    // Each argument has its own pair of quotes (22) with a space (20) between them, which is why a
    // quote inside an argument would end it early.
    EXPECT_EQ(doSpecialCommand(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")),
              QStringLiteral("1b 1c 26 20 56 31 20 64 6f 20 22 61 22 20 22 62 22 20 22 63 22 0d 0a "));
    // A lone "&" goes out as it is; a code unit above ff keeps its digits.
    EXPECT_EQ(setVal(QStringLiteral("k"), QStringLiteral("&x中")),
              QStringLiteral("1b 1c 26 20 56 31 20 73 65 74 76 61 6c 20 22 6b 22 20 22 26 78 4e2d 22 0d 0a "));
    EXPECT_EQ(dataProcess(QString()), QString());
    // Conversion goes by UTF-16 code unit, so one character beyond U+FFFF gives two groups, its
    // surrogates d83d and de00.
    EXPECT_EQ(dataProcess(QStringLiteral("\U0001F600")), QStringLiteral("d83d de00 "));
}

TEST(CommandHex, ArgumentsThatWouldEndTheirQuoteAreRefused) {
    struct Case {
        QString value;
        bool sendable;
    };
    // Quotes and control characters are refused both when written directly and when a reference
    // decodes to them: a&#013;b carries a carriage return. The range includes 7f and 85, not just
    // codes below 20. The rule is wider than that, since a&#x and a&ampb are refused too, though
    // neither decodes to a quote or control character. R&D and &unknown; pass because decoding
    // leaves them unchanged.
    const std::vector<Case> cases{
        {QString(), true},
        {QStringLiteral("R&D 中 & V1"), true},
        {QStringLiteral("&unknown;"), true},
        {QStringLiteral("a\"b"), false},
        {QStringLiteral("a\"&#013;&#010;&#027;&#028;& V1 do \"reset_printer"), false},
        {QStringLiteral("a&#013;b"), false},
        {QStringLiteral("a&#x"), false},
        {QStringLiteral("a&quot;b"), false},
        {QStringLiteral("a&NewLine;b"), false},
        {QStringLiteral("a&ampb"), false},
        {QStringLiteral("a\rb"), false},
        {QStringLiteral("a\x1b"), false},
        {QStringLiteral("a\x7f"), false},
        {QString(QStringLiteral("a") + QChar(0x85)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        EXPECT_EQ(isSendableArgument(c.value), c.sendable);
        // For a refused value the builders have to throw as well, so a caller that skips
        // isSendableArgument still gets no command.
        if (c.sendable) continue;
        EXPECT_THROW(getVal(c.value), ArgumentError);
        EXPECT_THROW(setVal(QStringLiteral("k"), c.value), ArgumentError);
        EXPECT_THROW(doCommand(c.value), ArgumentError);
        EXPECT_THROW(doSpecialCommand(QStringLiteral("delete"), QStringLiteral("fonts"), c.value), ArgumentError);
    }
}

// Mind the argument order: getKey takes id, type, length, but setKey takes id, length, type, then
// the scaler type, its parameter and the value. After the text line come 01, the id as two bytes
// with the low one first (312 is 0x138, so 38 01), and a length byte. Only the low 16 bits of the
// id survive: 0x12345 gives 45 23.
TEST(CommandHex, KeyCommands) {
    struct Case {
        QString got, want;
    };
    // Numeric and address types fix their own length, so type 103 asks for 02 although 9 was
    // passed; type 1 with length 0 asks for 20. Type 2 sends an address last part first, type 108
    // in written order. Scaler types 1 to 4 subtract, add, multiply and divide: 20 - 5 is 0f, 20 +
    // 5 is 19, 7 * 3 is 15, and -25 / 10 is cut towards zero to -2, sent as fe ff.
    const std::vector<Case> cases{
        {getKey(156, 1, 1), kGetkey + QStringLiteral("01 9c 00 01")},
        {getKey(312, 1, 1), kGetkey + QStringLiteral("01 38 01 01")},
        {getKey(5, 1, 0), kGetkey + QStringLiteral("01 05 00 20")},
        {getKey(5, 103, 9), kGetkey + QStringLiteral("01 05 00 02")},
        {getKey(5, 108, 0), kGetkey + QStringLiteral("01 05 00 04")},
        {getKey(5, 3, 0), kGetkey + QStringLiteral("01 05 00 06")},
        {getKey(5, 77, 10), kGetkey + QStringLiteral("01 05 00 0A")},
        {getKey(0x12345, 101, 0), kGetkey + QStringLiteral("01 45 23 01")},
        {setKey(100, 1, 101, 0, 0, QStringLiteral("5")), kSetkey + QStringLiteral("01 64 00 01 05")},
        {setKey(100, 0, 2, 0, 0, QStringLiteral("192.168.1.10")), kSetkey + QStringLiteral("01 64 00 04 0A 01 A8 C0")},
        {setKey(100, 0, 108, 0, 0, QStringLiteral("192.168.1.10")),
         kSetkey + QStringLiteral("01 64 00 04 C0 A8 01 0A")},
        {setKey(100, 0, 3, 0, 0, QStringLiteral("aa:BB:cc:dd:ee:ff")),
         kSetkey + QStringLiteral("01 64 00 06 aa BB cc dd ee ff")},
        {setKey(100, 4, 1, 0, 0, QStringLiteral("AB")), kSetkey + QStringLiteral("01 64 00 04 41 42 00 00")},
        {setKey(100, 1, 1, 0, 0, QStringLiteral("ABC")), kSetkey + QStringLiteral("01 64 00 01 41 42 43")},
        {setKey(100, 0, 1, 0, 0, QString()), kSetkey + QStringLiteral("01 64 00 00")},
        {setKey(1, 0, 101, 0, 0, QStringLiteral("-1")), kSetkey + QStringLiteral("01 01 00 01 ff")},
        {setKey(1, 0, 103, 0, 0, QStringLiteral("300")), kSetkey + QStringLiteral("01 01 00 02 2c 01")},
        {setKey(1, 0, 104, 4, 10, QStringLiteral("-25")), kSetkey + QStringLiteral("01 01 00 02 fe ff")},
        {setKey(1, 0, 105, 1, 5, QStringLiteral("20")), kSetkey + QStringLiteral("01 01 00 04 0f 00 00 00")},
        {setKey(1, 0, 106, 2, 5, QStringLiteral("20")), kSetkey + QStringLiteral("01 01 00 04 19 00 00 00")},
        {setKey(1, 0, 102, 3, 0, QStringLiteral("7")), kSetkey + QStringLiteral("01 01 00 01 00")},
        {setKey(1, 0, 102, 3, 3, QStringLiteral("7")), kSetkey + QStringLiteral("01 01 00 01 15")},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
}

TEST(CommandHex, SetKeyRefusesWhatItCannotEncode) {
    struct Case {
        int keyType, scalerType, scalerParam;
        const char* value;
    };
    // Each row has one reason to fail: an unknown key type, text that isn't a whole number, an
    // unknown scaler type 5, division by zero (scaler 4 with parameter 0), malformed addresses,
    // and a product that overflows 64 bits in the last row.
    const std::vector<Case> cases{
        {7, 0, 0, "1"},
        {101, 0, 0, "1.5"},
        {101, 0, 0, ""},
        {101, 0, 0, " 1"},
        {101, 5, 0, "1"},
        {101, 4, 0, "1"},
        {2, 0, 0, "192.168.1"},
        {2, 0, 0, "1.2.3.4.5"},
        {2, 0, 0, "192.168.1.256"},
        {2, 0, 0, "192.168.-1.1"},
        {108, 0, 0, "a.b.c.d"},
        {108, 0, 0, "1.2.3.999"},
        {106, 3, 1000000, "9223372036854775807"},
    };
    for (const Case& c : cases)
        EXPECT_THROW(setKey(1, 0, c.keyType, c.scalerType, c.scalerParam, QString::fromUtf8(c.value)), CodecError)
            << c.keyType << " " << c.value;
    // The length is sent as a single byte, so -1 and 256 sit just outside its range. The largest
    // int has to be refused too, not used as a padding width.
    for (int length : {-1, 256, 2147483647})
        EXPECT_THROW(setKey(1, length, 1, 0, 0, QStringLiteral("a")), CodecError) << length;
}
