// The program's arguments after the program name, as UTF-8 texts, taken before any toolkit sees them.
#pragma once
#include <string>
#include <vector>

namespace molv::os {

// On Windows the process's wide command line is split by the system (argc and argv are not used);
// elsewhere argv after the program name is copied.
std::vector<std::string> CommandLineArgumentsUtf8(int argc, char** argv);

#ifdef _WIN32
// Splits a command line with CommandLineToArgvW and converts every argument but the first. An
// argument that cannot be converted becomes "" and keeps its place; a failed split gives no list.
std::vector<std::string> splitCommandLineUtf8(const wchar_t* commandLine);
// Strict UTF-16 to UTF-8: an unpaired surrogate or a missing input gives "".
std::string ToUtf8(const wchar_t* wide);
#endif

} // namespace molv::os
