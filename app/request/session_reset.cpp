/*
 * Hooks stay registered for the life of the process, so whatever one captures must outlive the
 * last closeAndEmpty.
 */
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

} // namespace

void addHook(Hook hook) {
    // Calling an empty std::function would throw std::bad_function_call in closeAndEmpty.
    if (hook) hooks().push_back(std::move(hook));
}

void closeAndEmpty() {
    detach(printer_list::getConnectPrinterList());
    device_state::clearSession();
    for (const Hook& hook : hooks()) hook();
}

} // namespace molv::session_reset
