// The "& V1" codec: the console's command encoder for every key type, and the device service's
// command parser over both the encoder's output and raw input.
// Input: a line "keyType scalerType scalerParam keyLength keyID", then the value text.
#include "app/tool/codec/codec_error.h"
#include "app/tool/codec/custom_instruction.h"
#include "fuzz/fuzz_support.h"
#include "platform/device_service/hex_text.h"
#include "platform/device_service/v1_command.h"

#include <QStringList>
#include <cstdlib>

namespace {

void parseOnServiceSide(const QString& commandHex) {
    const QByteArray utf8 = commandHex.toUtf8();
    if (const auto units = molv::sim::parseHexUnits(std::string_view(utf8.constData(), size_t(utf8.size()))))
        (void)molv::sim::parseV1Commands(*units);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace molv;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const fuzz::Header h = fuzz::splitHeader(input);
    const QString value = fuzz::text(h.payload);
    const int keyType = h.value(0, 1), scalerType = h.value(1, 0), scalerParam = h.value(2, 0);
    const int keyLength = h.value(3, 4), keyId = h.value(4, 100);

    QStringList commands;
    try {
        commands << custom_instruction::setKey(keyId, keyLength, keyType, scalerType, scalerParam, value);
    } catch (const CodecError&) {
    }
    commands << custom_instruction::getKey(keyId, keyType, keyLength) << custom_instruction::dataProcess(value);
    if (custom_instruction::isSendableArgument(value)) {
        commands << custom_instruction::getVal(value) << custom_instruction::setVal(value, value)
                 << custom_instruction::doCommand(value) << custom_instruction::doSpecialCommand(value, value, value);
    } else {
        // An argument that could end its quote never becomes a command.
        try {
            (void)custom_instruction::setVal(value, value);
            std::abort();
        } catch (const ArgumentError&) {
        }
    }
    for (const QString& c : commands) parseOnServiceSide(c);

    if (const auto units = sim::parseHexUnits(h.payload)) (void)sim::parseV1Commands(*units);
    (void)sim::splitQuotedArgs(h.payload, size_t(std::max(0, h.value(0, 3)) % 8));
    return 0;
}
