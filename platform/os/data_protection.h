// Per-user protection of small secrets (the remembered password): only the same OS account can read
// them back. Windows: DPAPI. Linux: AES-256-GCM under a 0600 key file in the user's config folder.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace molv::os {

// Opaque protected bytes, or nothing when protection is not available.
std::optional<std::string> protectData(std::string_view clear);
// The clear text, or nothing when the bytes are damaged or were protected for another user.
std::optional<std::string> unprotectData(std::string_view protectedBytes);

} // namespace molv::os
