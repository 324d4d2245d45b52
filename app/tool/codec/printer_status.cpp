/*
 * Turns a printer's hex status reply into condition texts. The number of blank-separated parts
 * picks the form, and with it the table and the bit polarity; the shared decoder then checks that
 * all the parts are bytes before it walks the table. Each table row adds at most one text, and the
 * texts are joined with no separator, so any separator has to come from the translation function.
 * An empty result means a malformed reply, while a reply with no active condition ends as
 * "connected".
 */
#include "app/tool/codec/printer_status.h"

#include "app/tool/console.h"
#include "app/tool/log_utils.h"
#include "platform/core/translator.h"

#include <QList>
#include <optional>

namespace molv::printer_info {
namespace {

struct Condition {
    unsigned char bit;
    const char* key;
};

// The index is a position in the reply and must stay below the part count given to decode, which
// uses it unchecked.
struct ByteTable {
    int index;
    QList<Condition> conditions; // in the order examined
};

// Active-low form: FD at index 0 has only bit 0x02 clear and gives "uncover", while FF gives
// nothing.
const QList<ByteTable>& table5() {
    static const QList<ByteTable> table{
        {0,
         {{0x02, "uncover"},
          {0x08, "labelEnd"},
          {0x10, "printing"},
          {0x20, "highTemp"},
          {0x40, "tofError"},
          {0x80, "pause"}}},
        {1,
         {{0x01, "labelCalibrate"},
          {0x02, "ribbonEnd"},
          {0x08, "writeError"},
          {0x10, "labelSeizing"},
          {0x20, "taken"},
          {0x40, "carbonOut"},
          {0x80, "labelWillEnd"}}},
        {2, {{0x01, "cuterError"}}},
    };
    return table;
}

// Active-high form: 05 at index 18 sets 0x01 and 0x04 but gives only "highTemp", the earlier
// entry. The bytes without a row must still be valid hex.
const QList<ByteTable>& table20() {
    static const QList<ByteTable> table{
        {17,
         {{0x01, "labelCalibrate"},
          {0x02, "cuterError"},
          {0x04, "formError"},
          {0x08, "writeError"},
          {0x10, "illegalCommand"},
          {0x20, "uncover"},
          {0x40, "carbonOut"}}},
        {18,
         {{0x01, "highTemp"},
          {0x02, "standby"},
          {0x04, "printing"},
          {0x08, "tofError"},
          {0x10, "labelEnd"},
          {0x20, "ribbonEnd"},
          {0x40, "labelSeizing"},
          {0x80, "labelJump"}}},
    };
    return table;
}

std::optional<unsigned char> hexByte(const QString& part) {
    // At most two digits keep the value within 255, so the final cast loses nothing: "1F" gives 1
    // * 16 + 15 = 31.
    if (part.isEmpty() || part.size() > 2) return std::nullopt;
    unsigned value = 0;
    for (QChar c : part) {
        const int digit = QStringLiteral("0123456789abcdef").indexOf(c.toLower());
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return static_cast<unsigned char>(value);
}

QString decode(const QStringList& parts, qsizetype count, const QList<ByteTable>& table, bool activeLow,
               const Translate& translate) {
    if (parts.size() != count) return {};
    QList<unsigned char> bytes;
    for (const QString& part : parts) {
        const auto byte = hexByte(part);
        if (!byte) return {};
        bytes.append(*byte);
    }
    QString text;
    for (const ByteTable& row : table) {
        const unsigned char byte = bytes[row.index];
        for (const Condition& c : row.conditions) {
            // With activeLow the test holds for a clear bit, without it for a set one.
            if (((byte & c.bit) != 0) != activeLow) {
                text += translate(QString::fromLatin1(c.key));
                break; // each byte reports only its first active condition
            }
        }
    }
    LogUtils::d(QStringLiteral("printerStatus:") + text);
    return text.isEmpty() ? translate(QStringLiteral("normal")) : text;
}

} // namespace

const Translate& defaultTranslate() {
    static const Translate translate = [](const QString& key) { return molv::tr(key); };
    return translate;
}

const Translate& keyTranslate() {
    static const Translate translate = [](const QString& key) { return key + QLatin1Char(','); };
    return translate;
}

QString setPrinterErrorStatus5(const QStringList& parts, const Translate& translate) {
    return decode(parts, 5, table5(), true, translate);
}

QString setPrinterErrorStatus20(const QStringList& parts, const Translate& translate) {
    return decode(parts, 20, table20(), false, translate);
}

QString analysisPrinterStatusValue(const QString& data, const Translate& translate) {
    // Empty parts are kept, so a doubled or trailing blank changes the count: five bytes and a
    // trailing blank make 6 parts and give the empty text.
    const QStringList parts = data.split(QLatin1Char(' '));
    QString result;
    if (parts.size() == 20) {
        result = setPrinterErrorStatus20(parts, translate);
        console::print(QStringLiteral("analysisStatusResult 20:->") + result);
    } else if (parts.size() == 5) {
        result = setPrinterErrorStatus5(parts, translate);
        console::print(QStringLiteral("analysisStatusResult 5:->") + result);
    } else {
        return {};
    }
    // Compares translated texts, so translate must give the same text for "normal" here as it did
    // inside decode.
    return result == translate(QStringLiteral("normal")) ? translate(QStringLiteral("connected")) : result;
}

QString shortStatus(const QString& decoded) {
    const qsizetype comma = decoded.indexOf(QLatin1Char(','));
    return comma < 0 ? decoded : decoded.left(comma);
}

} // namespace molv::printer_info
