// Text tests used by the pages.
#pragma once
#include <QString>

namespace molv::RegExpUtils {

// True when the text holds a character outside U+0000..U+007F.
bool containsChineseOrSpecialCharacters(const QString& text);

} // namespace molv::RegExpUtils
