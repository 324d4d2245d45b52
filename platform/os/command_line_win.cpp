/*
 * Takes the process's wide command line, lets the system split it and converts each argument after
 * the program name to strict UTF-8.
 */
#include "platform/os/command_line.h"

#include <windows.h>
#include <shellapi.h>

namespace molv::os {

std::string ToUtf8(const wchar_t* wide) {
    if (!wide) return {};
    // The length -1 makes the size count the terminator: "ab" gives 3 and an empty text gives 1,
    // so 0 can only mean failure.
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string utf8(static_cast<size_t>(size), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, -1, utf8.data(), size, nullptr, nullptr) != size)
        return {};
    utf8.resize(static_cast<size_t>(size) - 1); // the terminator
    return utf8;
}

std::vector<std::string> splitCommandLineUtf8(const wchar_t* commandLine) {
    int count = 0;
    LPWSTR* split = CommandLineToArgvW(commandLine, &count);
    if (!split) return {};
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(ToUtf8(split[i]));
    // The pointer array and its strings are one block, freed in one call once the copies are made.
    LocalFree(split);
    return arguments;
}

std::vector<std::string> CommandLineArgumentsUtf8(int, char**) {
    // argv holds the arguments in the ANSI code page, which loses what it cannot show.
    return splitCommandLineUtf8(GetCommandLineW());
}

} // namespace molv::os
