// molv_console: starts the local device service, opens the main window with the app and runs the
// loop. On Windows Qt's entry point supplies wWinMain and calls main.
#include "runner/runner_main.h"

int main(int argc, char** argv) {
    return molv::runConsole(argc, argv);
}
