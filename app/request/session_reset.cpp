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

int& current() {
    static int value = 0;
    return value;
}

} // namespace

void addHook(Hook hook) {
    if (hook) hooks().push_back(std::move(hook));
}

int generation() {
    return current();
}

void closeAndEmpty() {
    detach(printer_list::getConnectPrinterList());
    HttpApi::connectIdsList().clear();
    HttpApi::batchIdsList().clear();
    HttpApi::printerIdMap().clear();
    ++current();
    for (const Hook& hook : hooks()) hook();
}

} // namespace molv::session_reset
