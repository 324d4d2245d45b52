/*
 * Runs nmcli with its standard output on a pipe, reads until the pipe closes, then collects the
 * exit status and hands the text to the parser. Output is used only after a clean exit, so a
 * failed run gives no name even if it printed something. The read and the wait have no time limit.
 */
#include "platform/os/wifi_name.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace molv::os {
namespace {

// Runs the program with its argument list (no shell) and gives what it wrote to standard output;
// none when it cannot be started or does not end with status 0.
std::optional<std::string> runForOutput(const std::vector<std::string>& args) {
    int out[2];
    // O_CLOEXEC keeps both pipe ends from leaking into spawned programs; the copy that dup2 makes
    // as the child's standard output does not inherit the flag.
    if (pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or the read below would never see end-of-file.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return std::nullopt;
    }
    std::string output;
    char buffer[4096];
    for (;;) {
        // Draining the pipe comes before waitpid: a child blocked on a full pipe would never exit,
        // and the wait would never return.
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n > 0)
            output.append(buffer, static_cast<size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    close(out[0]);
    int status = 0;
    // Reaps the child, trying again when a signal interrupts the wait.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return output;
}

} // namespace

std::optional<std::string> currentWifiName() {
    const std::optional<std::string> output = runForOutput(nmcliWifiArguments());
    if (!output) return std::nullopt;
    return parseNmcliActiveWifi(*output);
}

} // namespace molv::os
