/*
 * Captures the return addresses with glibc's backtrace and writes each as a numbered line.
 */
#include "platform/os/stack_trace.h"

#include <cstdlib>
#include <execinfo.h>
#include <vector>

namespace molv::os {

std::string stackTrace(int maxFrames) {
    if (maxFrames <= 0) return {};
    // One extra slot makes up for the skipped own frame: 48 requested means 49 captured and at
    // most 48 lines.
    std::vector<void*> frames(static_cast<size_t>(maxFrames) + 1);
    const int count = backtrace(frames.data(), static_cast<int>(frames.size()));
    char** symbols = backtrace_symbols(frames.data(), count);
    std::string text;
    // Frame 0 is this function itself.
    for (int i = 1; i < count; ++i) {
        text += "#" + std::to_string(i - 1) + " ";
        text += symbols ? symbols[i] : "?";
        text += '\n';
    }
    // The strings share this one block, so a single free releases them all.
    std::free(symbols);
    return text;
}

} // namespace molv::os
