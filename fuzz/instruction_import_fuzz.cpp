// The instruction test's import: a file read as text in the loading mode's character set or as hex
// bytes, then turned into the payload that a send writes. A hex import must give back the file's
// bytes; a UTF-8 text import its bytes with CR LF as LF (a leading byte-order mark is not text).
// Input: a line "sendFormat [mode]" (mode 0 GBK, otherwise UTF-8), then the file's bytes.
#include "app/request/promise.h"
#include "app/system_setting/tools/tools_rules.h"
#include "app/tool/codec/hex_transfer.h"
#include "fuzz/fuzz_support.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace molv;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const fuzz::Header h = fuzz::splitHeader(input);
    const int format = h.value(0, 1);
    const QString mode = h.value(1, 0) == 0 ? QStringLiteral("gbk") : QStringLiteral("utf-8");
    const QByteArray file(h.payload.data(), qsizetype(h.payload.size()));

    const std::optional<QString> text = tools_rules::importedText(file, format, mode);
    if (!text) {
        if (format != 1) std::abort(); // any bytes make hex text
        return 0;
    }
    if (format != 1) {
        const std::optional<QString> hex = tools_rules::normaliseHexInput(*text);
        if (!hex || (!file.isEmpty() && hex_transfer::hexToUin8List(*hex) != file)) std::abort();
        return 0;
    }
    const QString payload = promise::strToHexStr(*text, mode);
    if (mode != QLatin1String("gbk")) {
        QByteArray expected = file.startsWith("\xEF\xBB\xBF") ? file.mid(3) : file;
        expected.replace("\r\n", "\n");
        if (!expected.isEmpty() && hex_transfer::hexToUin8List(payload) != expected) std::abort();
    }
    return 0;
}
