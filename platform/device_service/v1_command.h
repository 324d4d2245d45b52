// The "& V1" printer commands found in the data a printer receives: ESC FS "& V1 " verb ... CR LF,
// and for getkey/setkey a byte tail (level, key id little-endian, length, value).
#pragma once
#include "platform/device_service/hex_text.h"

#include <string>
#include <vector>

namespace molv::sim {

struct V1Command {
    std::string verb; // lower case: getval, setval, do, getkey, setkey, or what else came
    std::vector<std::string> args; // UTF-8, quotes removed
    std::string text; // UTF-8 between "& V1 " and CR LF
    bool hasTail = false;
    uint8_t level = 0;
    uint16_t keyId = 0;
    uint8_t length = 0;
    Bytes value; // setkey: every byte up to the next command, even beyond the length byte
    bool operator==(const V1Command&) const = default;
};

// Every command in the units, in order; data around them (raw printer language) is skipped.
std::vector<V1Command> parseV1Commands(const Units& units);

// The data ahead of the first command (a command runs to the next one): the raw printer language of
// a request, one byte per unit.
Bytes rawBytes(const Units& units);

// The quoted arguments of a command text after its verb, at most maxCount of them: separators are
// quote-blank-quote, taken from the left, so a quote inside the last argument stays part of it and an
// argument without its closing quote runs to the end.
std::vector<std::string> splitQuotedArgs(std::string_view text, size_t maxCount);

} // namespace molv::sim
