/*
 * An opaque alpha "ff" goes before a six-digit colour and the whole is read as one base-16 number,
 * so "#102030" gives 0xff102030.
 */
#include "app/tool/codec/color_util.h"

#include <QString>
#include <stdexcept>

namespace molv::ColorUtil {

std::uint32_t fromHex(const QString& text) {
    QString buffer;
    if (text.size() == 6 || text.size() == 7) buffer = QStringLiteral("ff");
    buffer += text.startsWith(QLatin1Char('#')) ? text.mid(1) : text;
    bool ok = false;
    const std::uint32_t value = buffer.toUInt(&ok, 16);
    if (!ok) throw std::invalid_argument("not a hexadecimal colour: " + text.toStdString());
    return value;
}

} // namespace molv::ColorUtil
