/*
 * Holds no state on Linux, so entered() stays false.
 */
#include "platform/os/com_apartment.h"

namespace molv::os {

ComApartment::ComApartment() = default;
ComApartment::~ComApartment() = default;

} // namespace molv::os
