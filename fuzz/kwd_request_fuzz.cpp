// kwd-sim's input: a request body as the simulator reads it (its "data" decoded into "& V1"
// commands that a simulated printer runs), or a printer fixture (an object with "printers").
#include "fuzz/fuzz_support.h"
#include "platform/device_service/hex_text.h"
#include "platform/device_service/printer.h"
#include "platform/device_service/printer_fixture.h"
#include "platform/device_service/v1_command.h"

#include <stdexcept>

namespace {

using nlohmann::ordered_json;

const std::vector<molv::sim::Printer>& samplePrinters() {
    static const auto printers = molv::sim::loadPrinters(MOLV_FUZZ_SOURCE_DIR "/assets/sim/printers.json");
    return printers;
}

void readFixture(const ordered_json& fixture) {
    std::vector<molv::sim::Printer> printers;
    try {
        printers = molv::sim::parsePrinters(fixture);
    } catch (const std::runtime_error&) {
        return;
    }
    for (const auto& p : printers) {
        for (const auto& [address, bytes] : p.keys) (void)p.readKey(address, bytes.size() + 1);
        for (const auto& [valId, value] : p.values) (void)p.readValue(valId);
    }
}

void runRequest(const ordered_json& body) {
    const ordered_json params =
        body.contains("params") && body["params"].is_object() ? body["params"] : ordered_json::object();
    if (!params.contains("data") || !params["data"].is_string()) return;
    const std::string data = params["data"].get<std::string>();
    const auto units = molv::sim::parseHexUnits(data);
    if (params.contains("num") && params["num"].is_number_integer())
        (void)(params["num"].get<long long>() == molv::sim::hexByteCount(data));
    if (!units) return;
    // A fresh printer for every input, so that one input never depends on another.
    const auto& printers = samplePrinters();
    const std::size_t index = body.contains("printer") && body["printer"].is_number_unsigned()
                                  ? body["printer"].get<std::size_t>() % printers.size()
                                  : 0;
    molv::sim::Printer printer = printers[index];
    try {
        for (const auto& command : molv::sim::parseV1Commands(*units)) printer.execute(command);
    } catch (const molv::sim::CommandRefused&) {
        // The simulator answers a refused command with an error code; the commands before it ran.
    }
    (void)molv::sim::toHex(printer.takePending());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ordered_json body = ordered_json::parse(data, data + size, nullptr, false);
    if (body.is_discarded() || !body.is_object()) return 0;
    if (body.contains("printers"))
        readFixture(body);
    else
        runRequest(body);
    return 0;
}
