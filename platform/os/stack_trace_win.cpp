#include "platform/os/stack_trace.h"

#include <windows.h>

#include <cstdio>
#include <vector>

namespace molv::os {

// Addresses only: resolving names needs the debug-help library and symbol files next to the program.
std::string stackTrace(int maxFrames) {
    if (maxFrames <= 0) return {};
    std::vector<void*> frames(static_cast<size_t>(maxFrames));
    const USHORT count = CaptureStackBackTrace(1, static_cast<DWORD>(frames.size()), frames.data(), nullptr);
    std::string text;
    char line[64];
    for (USHORT i = 0; i < count; ++i) {
        std::snprintf(line, sizeof line, "#%u %p\n", static_cast<unsigned>(i), frames[i]);
        text += line;
    }
    return text;
}

} // namespace molv::os
