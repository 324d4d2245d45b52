// The call stack of the calling thread as text, one frame a line, for the error hooks' reports.
#pragma once
#include <string>

namespace molv::os {

// Frames below this function, at most maxFrames of them; empty when the platform gives none.
std::string stackTrace(int maxFrames = 48);

} // namespace molv::os
