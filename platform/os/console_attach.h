// The runner's console for diagnostic output: a GUI program on Windows has none of its own.
#pragma once

namespace molv::os {

// Attaches to the parent process's console; when there is none and a debugger is attached, opens a
// console of the process's own. Every failure is silent. Nothing to do where a console is inherited.
void attachToConsole();
// Gives the process a new console and points standard output and error at it.
void OpenDebugConsole();

} // namespace molv::os
