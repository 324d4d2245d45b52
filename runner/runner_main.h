// The runner's start-up: service start, console, COM apartment, the window with the app, the loop.
#pragma once

namespace molv {

// The program's exit code: 0 after the window was closed, 1 when the app could not be started.
int runConsole(int argc, char** argv);

} // namespace molv
