// Raw statements run one at a time: a text that holds a second statement after a ";" is refused,
// so a raw call can never smuggle in more than it says.
#pragma once
#include "platform/query_engine/schema.h"

#include <string_view>

namespace molv::query_engine {

// True when nothing but blanks and comments follows the first statement's ";" (literals, quoted
// names and comments are skipped while looking).
bool isSingleStatement(std::string_view sql, Provider dialect);

} // namespace molv::query_engine
