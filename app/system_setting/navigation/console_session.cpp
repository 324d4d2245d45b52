#include "app/system_setting/navigation/console_session.h"

#include "app/request/session_reset.h"

namespace molv {

ConsoleSession& ConsoleSession::current() {
    // Never destroyed: a job still queued at exit must not find its owner gone.
    static ConsoleSession* session = new ConsoleSession;
    return *session;
}

ConsoleSession::ConsoleSession() {
    session_reset::addHook([this] { endWork(); });
}

void ConsoleSession::end() {
    session_reset::closeAndEmpty();
}

void ConsoleSession::endWork() {
    // Before the parts start anew: a reset must not find the old session's jobs counting.
    jobs_.cancel();
    deviceList_.reset();
}

} // namespace molv
