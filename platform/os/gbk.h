// GBK text for printers that take Chinese text in GBK. Linux: glibc iconv; Windows: code page 936.
// Encoding replaces a character GBK cannot hold (and a malformed UTF-8 sequence) by "?"; decoding
// fails on malformed GBK rather than guess. Nothing throws.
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
// The GBK bytes as UTF-8; none when they are not valid GBK (a cut-off or undefined sequence).
std::optional<std::string> gbkToUtf8(std::string_view gbk);

#ifdef QT_CORE_LIB
// The Qt callers' form; the library itself stays Qt-free for the Windows cross-build.
inline std::optional<QString> gbkToUtf8(const QByteArray& gbk) {
    const std::optional<std::string> utf8 =
        gbkToUtf8(std::string_view(gbk.constData(), static_cast<std::size_t>(gbk.size())));
    if (!utf8) return std::nullopt;
    return QString::fromStdString(*utf8);
}
#endif

} // namespace molv::os
