// A printer's status reply, in its 5-byte and 20-byte forms.
#include "app/tool/codec/printer_status.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace molv;
    const QString text = fuzz::text(std::string_view(reinterpret_cast<const char*>(data), size));
    // Keys stand for their texts, so no translation files are needed.
    const printer_info::Translate keys = [](const QString& key) { return key; };
    const QString decoded = printer_info::analysisPrinterStatusValue(text, keys);
    (void)printer_info::shortStatus(decoded);
    const QStringList parts = text.split(u' ');
    (void)printer_info::setPrinterErrorStatus5(parts, keys);
    (void)printer_info::setPrinterErrorStatus20(parts, keys);
    return 0;
}
