// kwd-sim: the device-service simulator as a program, for ./run and for tests that need a process.
// It serves loopback only, prints one "listening on" line when ready and ends on SIGTERM/SIGINT or
// when the pipe on its standard input closes.
#include "platform/device_service/device_simulator.h"
#include "platform/device_service/printer_fixture.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
volatile std::sig_atomic_t g_signalled = 0;
std::atomic<bool> g_stdinClosed{false};

void onSignal(int) {
    g_signalled = 1;
}

// Only a pipe (or socket) on stdin is a parent's lifeline; a shell gives background jobs /dev/null,
// whose end must not stop the simulator.
bool stdinIsPipe() {
#ifdef _WIN32
    return GetFileType(GetStdHandle(STD_INPUT_HANDLE)) == FILE_TYPE_PIPE;
#else
    struct stat st {};
    return fstat(STDIN_FILENO, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
#endif
}

int usage(const char* message) {
    std::fprintf(stderr, "kwd-sim: %s\nusage: kwd-sim [--host 127.0.0.1] [--port N] [--printers FILE]\n", message);
    return 2;
}
} // namespace

int main(int argc, char** argv) {
    molv::sim::DeviceSimulator::Options options;
    options.port = 19999;
    options.maxRecords = 1000; // nobody reads them here; a long session must not grow without end
    std::string printersFile;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return usage(("missing value for " + arg).c_str());
        const std::string value = argv[++i];
        if (arg == "--host") {
            options.host = value;
        } else if (arg == "--port") {
            try {
                size_t used = 0;
                options.port = std::stoi(value, &used);
                if (used != value.size() || options.port < 0 || options.port > 65535) throw std::out_of_range(value);
            } catch (const std::exception&) {
                return usage(("bad port: " + value).c_str());
            }
        } else if (arg == "--printers") {
            printersFile = value;
        } else {
            return usage(("unknown option " + arg).c_str());
        }
    }
    if (!molv::sim::DeviceSimulator::isLoopbackHost(options.host))
        return usage(("refusing non-loopback host " + options.host).c_str());

    std::vector<molv::sim::Printer> printers;
    if (!printersFile.empty()) {
        try {
            printers = molv::sim::loadPrinters(printersFile);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "kwd-sim: %s\n", e.what());
            return 1;
        }
    }

    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    molv::sim::DeviceSimulator sim(std::move(printers), options);
    int port = 0;
    try {
        port = sim.start();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kwd-sim: %s\n", e.what());
        return 1;
    }
    std::cout << "listening on " << sim.host() << ':' << port << std::endl;

    if (stdinIsPipe()) {
        std::thread([] {
            char buf[256];
            while (std::cin.read(buf, sizeof buf) || std::cin.gcount() > 0) {
            }
            g_stdinClosed = true;
        }).detach();
    }
    while (!g_signalled && !g_stdinClosed) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    sim.stop();
    return 0;
}
