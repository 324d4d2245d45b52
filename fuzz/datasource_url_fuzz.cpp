// The data-source addresses that the query engine opens.
#include "fuzz/fuzz_support.h"
#include "platform/query_engine/datasource_url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)molv::query_engine::parseDatasourceUrl(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
