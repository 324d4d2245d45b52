#include "platform/os/console_attach.h"

#include <windows.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace molv::os {

namespace {
bool hasStandardHandle(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}
} // namespace

void attachToConsole() {
    // A stream that the parent redirected (to a file or a pipe) stays where it points.
    const bool outputRedirected = hasStandardHandle(STD_OUTPUT_HANDLE);
    const bool errorRedirected = hasStandardHandle(STD_ERROR_HANDLE);
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        // The runtime's streams were set up before the console existed.
        if (!outputRedirected && !std::freopen("CONOUT$", "w", stdout)) return;
        if (!errorRedirected && !std::freopen("CONOUT$", "w", stderr)) return;
        std::ios::sync_with_stdio();
        return;
    }
    if (IsDebuggerPresent()) OpenDebugConsole();
}

void OpenDebugConsole() {
    if (!AllocConsole()) return;
    if (!std::freopen("CONOUT$", "w", stdout)) _dup2(_fileno(stdout), 1);
    if (!std::freopen("CONOUT$", "w", stderr)) _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
}

} // namespace molv::os
