// The end of a session (log-out, restart after a configuration download): every printer the
// service holds is sent a close, the device state's lists are emptied, the session's jobs end and
// the screens' own session state is reset through the hooks they register at start-up.
#pragma once
#include "platform/engine/jobs.h"

#include <functional>

namespace molv::session_reset {

using Hook = std::function<void()>;

// Registers a reset of a screen's session state (the device list's ticks and results). The
// device link runs it without knowing the screen.
void addHook(Hook hook);

// The logged-in session as the owner of the jobs that write the device state: a state makes its
// device jobs `Jobs(policy, &session_reset::jobs())`, and the session's end drops what they would
// still write, so nothing of one session reaches the next.
const Jobs& jobs();

// Starts the closes (not awaited), empties connectIdsList, batchIdsList and printerIdMap, ends the
// session's jobs, then runs the hooks.
void closeAndEmpty();

} // namespace molv::session_reset
