// The readers that the login form uses to prefill itself.
#pragma once
#include <QString>
#include <optional>

namespace molv::shared_prefernces {

// The text under `key`; "userName" defaults to "admin" and "password" (kept protected, answered
// clear) to the initial administrator password. The password is never logged.
std::optional<QString> getString(const QString& key);
// The value under "rememberPassword", or nothing.
std::optional<bool> getBool();

} // namespace molv::shared_prefernces
