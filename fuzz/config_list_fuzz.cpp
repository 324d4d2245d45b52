// The model configuration download's reading of the update service's list reply: every entry it
// gives is an object of two texts, as the downloads take them.
// Input: the reply's body.
#include "app/request/http_get_config.h"
#include "app/tool/json_read.h"
#include "fuzz/fuzz_support.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace molv;
    const auto entries = http_getConfig::readList(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!entries) return 0;
    for (const auto& entry : *entries) {
        const auto name = json_read::text(entry, "qj_name");
        if (entry.size() != 2 || !name || !json_read::text(entry, "dll_url")) std::abort();
        (void)http_getConfig::isSafeDocumentName(*name);
    }
    return 0;
}
