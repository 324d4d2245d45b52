// The query texts that the store client posts to the query engine.
#include "fuzz/fuzz_support.h"
#include "platform/query_engine/engine_error.h"
#include "platform/query_engine/query_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        (void)molv::query_engine::parseDocument(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const molv::query_engine::EngineError&) {
    }
    return 0;
}
