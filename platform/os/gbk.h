// GBK encoding of text for printers that take Chinese text in GBK. Linux: glibc iconv; Windows: code
// page 936. A character GBK cannot hold (and a malformed UTF-8 sequence) becomes "?"; nothing throws.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#ifdef QT_CORE_LIB
#include <QByteArray>
#include <QString>
#endif

namespace molv::os {

std::string utf8ToGbk(std::string_view utf8);

// GBK bytes as UTF-8; none for malformed input (a byte sequence that is not GBK, or one cut off).
std::optional<std::string> gbkBytesToUtf8(std::string_view gbk);

#ifdef QT_CORE_LIB
// The same for Qt callers; the library itself stays Qt-free.
inline std::optional<QString> gbkToUtf8(const QByteArray& gbk) {
    const std::optional<std::string> utf8 =
        gbkBytesToUtf8(std::string_view(gbk.constData(), static_cast<std::size_t>(gbk.size())));
    if (!utf8) return std::nullopt;
    return QString::fromStdString(*utf8);
}
#endif

} // namespace molv::os
