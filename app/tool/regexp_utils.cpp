/*
 * Scans the UTF-16 units and stops at the first above 0x7F; empty text gives false.
 */
#include "app/tool/regexp_utils.h"

#include <algorithm>

namespace molv::RegExpUtils {

bool containsChineseOrSpecialCharacters(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0x7F; });
}

} // namespace molv::RegExpUtils
