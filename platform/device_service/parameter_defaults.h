// What a simulated printer answers for the parameters of the sample model configurations that
// its fixture does not set: plausible factory values, so that every form field can be read.
#pragma once
#include "platform/device_service/hex_text.h"

#include <optional>
#include <string>

namespace molv::sim {

struct Printer;
struct KeyAddress;

// The factory bytes of a level-01 key, or none for a key no sample configuration uses.
std::optional<Bytes> defaultKey(const KeyAddress& address, const Printer& printer);
// The factory text of a ValID, or none.
std::optional<std::string> defaultValue(const std::string& valId);

} // namespace molv::sim
