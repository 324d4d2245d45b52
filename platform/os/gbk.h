// GBK encoding of text for printers that take Chinese text in GBK. Linux: glibc iconv; Windows: code
// page 936. A character GBK cannot hold (and a malformed UTF-8 sequence) becomes "?"; nothing throws.
#pragma once
#include <string>
#include <string_view>

namespace molv::os {

std::string utf8ToGbk(std::string_view utf8);

} // namespace molv::os
