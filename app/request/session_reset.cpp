#include "app/request/session_reset.h"

#include "app/request/http_api.h"
#include "app/request/printer_list.h"
#include "platform/engine/detach.h"

#include <vector>

namespace molv::session_reset {
namespace {

std::vector<Hook>& hooks() {
    static std::vector<Hook> list;
    return list;
}

// Process-wide as the session is: one login at a time, and the device state it writes is too.
Jobs& session() {
    static Jobs owner(Jobs::Policy::EveryResult);
    return owner;
}

} // namespace

void addHook(Hook hook) {
    if (hook) hooks().push_back(std::move(hook));
}

const Jobs& jobs() {
    return session();
}

void closeAndEmpty() {
    detach(printer_list::getConnectPrinterList());
    device_state::clearSession();
    // Before the hooks: a reset that starts anew must not find the old session's jobs counting.
    session().cancel();
    for (const Hook& hook : hooks()) hook();
}

} // namespace molv::session_reset
