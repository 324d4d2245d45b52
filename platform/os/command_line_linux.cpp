/*
 * Copies argv from index 1 on; a null entry becomes "" and keeps its place.
 */
#include "platform/os/command_line.h"

namespace molv::os {

std::vector<std::string> CommandLineArgumentsUtf8(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i] ? argv[i] : "");
    return arguments;
}

} // namespace molv::os
