// Text encoded as GBK for the printers that take Chinese text so.
#include "fuzz/fuzz_support.h"
#include "platform/os/gbk.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)molv::os::utf8ToGbk(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
