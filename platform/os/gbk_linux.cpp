#include "platform/os/gbk.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <optional>

namespace molv::os {
namespace {

// Bytes of the UTF-8 sequence that starts with `lead` (1 for a byte that starts none).
std::size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
}

// Runs the converter over the whole input into out. At a sequence it cannot convert, `recover`
// (given errno, where the sequence starts and the bytes left) says how many bytes to pass over;
// none ends the conversion as failed.
template <typename Recover>
bool convert(iconv_t cd, std::string_view input, std::string& out, Recover recover) {
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    char buffer[256];
    while (inLeft > 0) {
        char* dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        const std::size_t done = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        out.append(buffer, static_cast<std::size_t>(dst - buffer));
        if (done != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) continue;
        const std::optional<std::size_t> skip = recover(errno, in, inLeft);
        if (!skip) return false;
        in += *skip;
        inLeft -= *skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return true;
}

} // namespace

std::string utf8ToGbk(std::string_view utf8) {
    std::string out;
    if (utf8.empty()) return out;
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // No converter: keep ASCII, which GBK shares, and mark the rest.
        for (unsigned char c : utf8) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
        return out;
    }
    // EILSEQ: GBK has no such character, or the input is malformed; EINVAL: cut off at the end.
    convert(cd, utf8, out, [&out](int error, const char* at, std::size_t left) -> std::optional<std::size_t> {
        out.push_back('?');
        return error == EINVAL ? left : std::min(left, sequenceLength(static_cast<unsigned char>(*at)));
    });
    iconv_close(cd);
    return out;
}

std::optional<std::string> gbkToUtf8(std::string_view gbk) {
    std::string out;
    if (gbk.empty()) return out;
    iconv_t cd = iconv_open("UTF-8", "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // EILSEQ: no GBK character has these bytes; EINVAL: the last character is cut off.
    const bool ok = convert(cd, gbk, out, [](int, const char*, std::size_t) { return std::optional<std::size_t>(); });
    iconv_close(cd);
    if (!ok) return std::nullopt;
    return out;
}

} // namespace molv::os
