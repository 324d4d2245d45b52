// Hex text as both ends read it: the console's byte hex and numbers, and the device service's tokens.
#include "app/tool/codec/codec_error.h"
#include "app/tool/codec/hex_transfer.h"
#include "fuzz/fuzz_support.h"
#include "platform/device_service/hex_text.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace molv;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const QString text = fuzz::text(input);

    (void)hex_transfer::hexToUin8List(text);
    (void)hex_transfer::hexToString(text);
    (void)hex_transfer::parseDecimal(text);
    (void)hex_transfer::formatterMacValue(text);
    (void)hex_transfer::strToHexString(text, int(size % 64));
    try {
        (void)hex_transfer::decimalValueToHex(text);
    } catch (const CodecError&) {
    }
    // Bytes written as byte hex read back as the same bytes, on both ends. (The console reads the
    // empty text as one piece, a 0 byte, so its check needs bytes.)
    const QByteArray raw(input.data(), qsizetype(input.size()));
    if (!raw.isEmpty() && hex_transfer::hexToUin8List(hex_transfer::bytesToHex(raw)) != raw) __builtin_trap();
    const sim::Bytes simBytes(input.begin(), input.end());
    const auto readBack = sim::parseHexUnits(sim::toHex(simBytes));
    if (!readBack || !std::equal(readBack->begin(), readBack->end(), simBytes.begin(), simBytes.end()))
        __builtin_trap();

    if (const auto units = sim::parseHexUnits(input)) (void)sim::utf16ToUtf8(units->data(), units->size());
    (void)sim::hexByteCount(input);
    (void)sim::utf8ToUtf16(input);
    return 0;
}
