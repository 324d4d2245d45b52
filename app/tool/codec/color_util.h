// Colour texts "#rrggbb" (opaque) or "#aarrggbb" (own alpha) to 32-bit ARGB values.
#pragma once
#include <QString>
#include <cstdint>

namespace molv::ColorUtil {

// Throws std::invalid_argument for a text that is not hexadecimal once the "#" is removed.
std::uint32_t fromHex(const QString& text);

} // namespace molv::ColorUtil
