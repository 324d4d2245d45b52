// update-sim: the update-service stand-in as a program, for ./run and for tests that need a process.
// It ends on SIGTERM or SIGINT, or when its standard input closes, so that it never outlives the
// script or test that started it.
#include "platform/update_service/update_service.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <io.h>
#define readInput _read
#else
#include <unistd.h>
#define readInput ::read
#endif

namespace {

std::atomic<bool> stopRequested{false};

extern "C" void onSignal(int) {
    stopRequested = true;
}

int usage(const std::string& problem) {
    std::cerr << "update-sim: " << problem << "\n"
              << "usage: update-sim [--host 127.0.0.1] [--port N] [--configs DIR] [--installer FILE]\n"
              << "                  [--offer-model NAME]...  (a document for a model the console may not have)\n";
    return 2;
}

bool parsePort(const std::string& text, int* port) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    *port = std::stoi(text);
    return *port <= 65535;
}

// A model name that can stand in a document address as it is.
bool isPlainModelName(const std::string& name) {
    return !name.empty() && name.size() <= 64 &&
           name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-") ==
               std::string::npos &&
           name.front() != '.';
}

} // namespace

int main(int argc, char** argv) {
    std::string host = "127.0.0.1";
    int port = 0;
    std::string configs;
    std::string installer;
    std::vector<std::string> offeredModels;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            usage("the update-service stand-in");
            return 0;
        }
        if (i + 1 >= argc) return usage("missing value of " + option);
        const std::string value = argv[++i];
        if (option == "--host") {
            host = value;
        } else if (option == "--port") {
            if (!parsePort(value, &port)) return usage("bad port " + value);
        } else if (option == "--configs") {
            configs = value;
        } else if (option == "--installer") {
            installer = value;
        } else if (option == "--offer-model") {
            if (!isPlainModelName(value)) return usage("bad model name " + value);
            offeredModels.push_back(value);
        } else {
            return usage("unknown option " + option);
        }
    }
    // Faults and the control endpoint are for local tests; nothing of this may face a network.
    if (!molv::sim::isLoopbackHost(host)) return usage("refusing the non-loopback host " + host);

    molv::sim::UpdateService service;
    if (!configs.empty()) {
        const int count = service.loadConfigs(configs);
        if (count < 0) return usage("cannot read the configs folder " + configs);
        std::cerr << "update-sim: serving " << count << " documents\n";
    }
    for (const std::string& model : offeredModels) {
        const nlohmann::ordered_json entry{{"ModelName", model}};
        service.addDocument(
            model, molv::sim::UpdateService::toDocument({{"ModelList", nlohmann::ordered_json::array({entry})}}));
    }
    if (!installer.empty() && !service.loadInstaller(installer)) return usage("cannot read the installer " + installer);

    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    if (!service.start(host, port)) {
        std::cerr << "update-sim: cannot listen on " << host << ":" << port << "\n";
        return 1;
    }
    std::cout << "listening on " << host << ":" << service.port() << std::endl;

    // Reading stands in for watching the parent: end of input means it is gone. Plain reads, not
    // stdio, so that the blocked reader holds no stdio lock that exit would wait for.
    std::thread([] {
        char buffer[256];
        while (readInput(0, buffer, sizeof buffer) > 0) {
        }
        stopRequested = true;
    }).detach();
    while (!stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    service.stop();
    return 0;
}
