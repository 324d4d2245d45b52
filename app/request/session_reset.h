// The end of a session (log-out, restart after a configuration download): every printer the
// service holds is sent a close, the device state's lists are emptied, and the screens' own
// session state is reset through the hooks they register at start-up.
#pragma once
#include <functional>

namespace molv::session_reset {

using Hook = std::function<void()>;

// Registers a reset of a screen's session state (the device list's ticks and results). The
// device link runs it without knowing the screen.
void addHook(Hook hook);

// The number of the session in progress. A task that began in one session compares it after each
// wait and writes nothing into the device state of a later one.
int generation();

// Starts the closes (not awaited), empties connectIdsList, batchIdsList and printerIdMap, runs the
// hooks and begins a new session.
void closeAndEmpty();

} // namespace molv::session_reset
