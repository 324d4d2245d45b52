/*
 * Converts between UTF-8 and GBK by way of UTF-16, because the Windows calls translate only to or
 * from wide text. Each step calls the system twice, first to measure and then to fill. When a step
 * fails, encoding gives an empty string and decoding gives nullopt.
 */
#include "platform/os/gbk.h"

#include <windows.h>

namespace molv::os {

std::string utf8ToGbk(std::string_view utf8) {
    std::string out;
    if (utf8.empty()) return out;
    // With an explicit length no terminator is counted or written. "A中" goes from 4 bytes to 2
    // wide characters to 3 GBK bytes.
    const int inSize = static_cast<int>(utf8.size());
    // Without MB_ERR_INVALID_CHARS a malformed sequence becomes U+FFFD, which code page 936 then
    // replaces with the default character.
    const int wideSize = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), inSize, nullptr, 0);
    if (wideSize <= 0) return out;
    std::wstring wide(static_cast<std::size_t>(wideSize), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), inSize, wide.data(), wideSize);
    constexpr UINT kGbk = 936;
    const char defaultChar[] = "?";
    const int outSize = WideCharToMultiByte(kGbk, 0, wide.data(), wideSize, nullptr, 0, defaultChar, nullptr);
    if (outSize <= 0) return out;
    out.resize(static_cast<std::size_t>(outSize));
    WideCharToMultiByte(kGbk, 0, wide.data(), wideSize, out.data(), outSize, defaultChar, nullptr);
    return out;
}

std::optional<std::string> gbkToUtf8(std::string_view gbk) {
    std::string out;
    // Empty input has to return here: MultiByteToWideChar gives 0 for a zero length, which the
    // check below would take for malformed text.
    if (gbk.empty()) return out;
    constexpr UINT kGbk = 936;
    const int inSize = static_cast<int>(gbk.size());
    // MB_ERR_INVALID_CHARS: malformed input fails instead of turning into replacement characters.
    const int wideSize = MultiByteToWideChar(kGbk, MB_ERR_INVALID_CHARS, gbk.data(), inSize, nullptr, 0);
    if (wideSize <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(wideSize), L'\0');
    if (MultiByteToWideChar(kGbk, MB_ERR_INVALID_CHARS, gbk.data(), inSize, wide.data(), wideSize) != wideSize)
        return std::nullopt;
    const int outSize = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideSize, nullptr, 0, nullptr, nullptr);
    if (outSize <= 0) return std::nullopt;
    out.resize(static_cast<std::size_t>(outSize));
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideSize, out.data(), outSize, nullptr, nullptr);
    return out;
}

} // namespace molv::os
