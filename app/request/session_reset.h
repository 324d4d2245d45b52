// The end of a session as the device link knows it (log-out, restart after a configuration
// download): every printer the service holds is sent a close, the device state is cleared, and the
// owner of the session's work (the screens' ConsoleSession, which registers its hook) ends it.
#pragma once

#include <functional>

namespace molv::session_reset {

using Hook = std::function<void()>;

// Registers what the session's owner does at the end (its jobs cancelled, its states reset). The
// device link runs it without knowing the screens.
void addHook(Hook hook);

// Starts the closes (not awaited), clears the session's device state (device_state::clearSession),
// then runs the hooks.
void closeAndEmpty();

} // namespace molv::session_reset
