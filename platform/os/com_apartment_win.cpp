#include "platform/os/com_apartment.h"

#include <objbase.h>

namespace molv::os {

ComApartment::ComApartment() {
    // S_FALSE (already in this apartment) still counts and must be balanced.
    entered_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

ComApartment::~ComApartment() {
    if (entered_) CoUninitialize();
}

} // namespace molv::os
