/*
 * Checks how printer status replies, written as hex bytes, become joined condition texts. The
 * five-byte and twenty-byte forms have opposite polarity, and analysisPrinterStatusValue takes
 * either as one string and reports connected where the decoders say normal. Most tests pass a fake
 * translator, so the expected text shows the keys themselves; the last two load the built
 * translations, one of them decoding on another thread.
 */
#include "app/tool/codec/printer_status.h"
#include "platform/core/translator.h"
#include "tests/support/test_env.h"

#include <QThread>
#include <gtest/gtest.h>

using namespace molv;

namespace {

// Texts that show which keys were joined, and in what order.
QString fake(const QString& key) {
    return "<" + key + ">";
}

QStringList twenty(const QString& byte17, const QString& byte18) {
    QStringList parts(20, "00");
    parts[17] = byte17;
    parts[18] = byte18;
    return parts;
}

TEST(PrinterStatus, FiveByteFormIsActiveLowWithOneConditionPerByte) {
    // A cleared bit reports a condition: F7 clears 0x08 of byte 0 for labelEnd, and FE clears 0x01
    // of byte 2 for cuterError. Each byte adds at most one text, so the order of the bit tests
    // matters: 0F in byte 0 also clears the pause bit 0x80 and the highTemp bit 0x20, yet gives
    // printing.
    const struct {
        const char* data;
        const char* expected;
    } cases[] = {
        {"FF FF FF 00 00", "<normal>"},
        {"00 00 00 00 00", "<uncover><labelCalibrate><cuterError>"},
        {"F7 FF FE 00 00", "<labelEnd><cuterError>"},
        {"ff ff ff ff ff", "<normal>"},
        // Unexamined bits (0x01 and 0x04 of byte 0, 0x04 of byte 1) and bytes 3 and 4 change nothing.
        {"FA FB FF 00 00", "<normal>"},
        {"7F FF FF 12 34", "<pause>"},
        {"FF 7F FF 00 00", "<labelWillEnd>"},
        {"FF DF FF 00 00", "<taken>"},
        {"DF FF FF 00 00", "<highTemp>"},
        {"f f f 0 0", "<printing><labelSeizing>"}, // one digit per byte reads as a byte (0x0F)
    };
    for (const auto& c : cases)
        EXPECT_EQ(printer_info::setPrinterErrorStatus5(QString(c.data).split(' '), fake), c.expected) << c.data;
}

TEST(PrinterStatus, TwentyByteFormIsActiveHighOnBytes17And18Only) {
    // Here a set bit reports a condition. Byte 17 at 80 still gives normal by itself; labelJump
    // needs byte 18 at 80 as well.
    const struct {
        const char *b17, *b18, *expected;
    } cases[] = {
        {"00", "00", "<normal>"},
        {"22", "00", "<cuterError>"},
        {"80", "80", "<labelJump>"},
        {"80", "00", "<normal>"},
        {"40", "01", "<carbonOut><highTemp>"},
        {"FF", "FF", "<labelCalibrate><highTemp>"},
        {"10", "02", "<illegalCommand><standby>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(printer_info::setPrinterErrorStatus20(twenty(c.b17, c.b18), fake), c.expected)
            << c.b17 << " " << c.b18;

    // Every other byte has all its bits set, so reading any of them by mistake would show up as a
    // condition.
    QStringList otherBytes(20, "ff");
    otherBytes[17] = otherBytes[18] = "00";
    EXPECT_EQ(printer_info::setPrinterErrorStatus20(otherBytes, fake), "<normal>");
}

TEST(PrinterStatus, UnreadableRepliesGiveTheEmptyTextAndNeverThrow) {
    // A plain base 16 conversion would accept 100, 0x1 and -1, so these rows require a check for
    // one or two bare hex digits. The last two replies have four and six parts, where exactly five
    // are needed.
    const QStringList bad5[] = {
        {"FF", "FF", "zz", "00", "00"},       {"FF", "FF", "", "00", "00"},   {"FF", "FF", "100", "00", "00"},
        {"FF", "FF", "0x1", "00", "00"},      {"FF", "FF", "-1", "00", "00"}, {"FF", "FF", "FF", "00"},
        {"FF", "FF", "FF", "00", "00", "00"},
    };
    for (const auto& parts : bad5)
        EXPECT_EQ(printer_info::setPrinterErrorStatus5(parts, fake), "") << parts.join(' ').toStdString();
    EXPECT_EQ(printer_info::setPrinterErrorStatus20(twenty("0g", "00"), fake), "");
    EXPECT_EQ(printer_info::setPrinterErrorStatus20(QStringList(19, "00"), fake), "");
    // Five parts suit the other decoder, but this one must not accept them.
    EXPECT_EQ(printer_info::setPrinterErrorStatus20(QStringList(5, "00"), fake), "");
}

TEST(PrinterStatus, AnalysisTurnsNormalIntoConnectedOnly) {
    EXPECT_EQ(printer_info::analysisPrinterStatusValue("FF FF FF 00 00", fake), "<connected>");
    EXPECT_EQ(printer_info::analysisPrinterStatusValue(twenty("00", "00").join(' '), fake), "<connected>");
    EXPECT_EQ(printer_info::analysisPrinterStatusValue("F7 FF FE 00 00", fake), "<labelEnd><cuterError>");
    EXPECT_EQ(printer_info::analysisPrinterStatusValue(twenty("22", "00").join(' '), fake), "<cuterError>");
    // Empty parts count when the string is split, so a doubled or trailing space makes six parts
    // and the reply is refused. The result has to stay empty and not turn into connected, or an
    // unreadable reply would look like a working printer.
    for (const char* data :
         {"FF FF FF 00 00 00", "", "FF FF FF 00", "FF  FF FF 00 00", "FF FF FF 00 00 ", "xx xx xx xx xx"})
        EXPECT_EQ(printer_info::analysisPrinterStatusValue(data, fake), "") << '"' << data << '"';
}

TEST(PrinterStatus, ShippedTextsKeepOneConditionAsTheShortStatus) {
    test::useBuiltTranslations();
    const QString decoded = printer_info::analysisPrinterStatusValue("00 00 00 00 00");
    // The reply decodes to three conditions with uncover first, so the short form must match that
    // of uncover alone. Both sides go through shortStatus because it cuts at the first comma, and
    // a translated text may contain one itself.
    EXPECT_EQ(printer_info::shortStatus(decoded), printer_info::shortStatus(tr("uncover")));
    EXPECT_FALSE(printer_info::shortStatus(decoded).isEmpty());
    EXPECT_EQ(printer_info::analysisPrinterStatusValue("FF FF FF 00 00"), tr("connected"));
    EXPECT_EQ(printer_info::setPrinterErrorStatus5({"FF", "FF", "FF", "00", "00"}), tr("normal"));
    EXPECT_EQ(printer_info::shortStatus("a,b,c"), "a");
    EXPECT_EQ(printer_info::shortStatus("abc"), "abc");
}

TEST(PrinterStatus, DecodesOnAWorkerThread) {
    test::useBuiltTranslations();
    QString result;
    std::unique_ptr<QThread> worker(
        QThread::create([&result] { result = printer_info::analysisPrinterStatusValue("FF FF FF 00 00"); }));
    worker->start();
    // Waiting for the thread to end makes it valid to read result here without a lock.
    worker->wait();
    EXPECT_EQ(result, tr("connected"));
}

} // namespace
