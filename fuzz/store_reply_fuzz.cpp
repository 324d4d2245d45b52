// The store client's reading of the query engine's rows: a reply's value read as a list of rows or
// one row of a table, as the model handles do; every record read must write back to the same record.
// Input: a line "table" (0 tb_device, 1 tb_group, 2 User, 3 Migrate, 4 a delete's count, 5 the
// message and code of an error body and of its first "errors" element), then the engine's body.
#include "app/orm/engine_reply.h"
#include "app/orm/prisma_error.h"
#include "app/src/generated/prisma/model_handles.h"
#include "app/src/generated/prisma/prisma_models.h"
#include "fuzz/fuzz_support.h"

#include <cstdlib>

namespace {

using Json = nlohmann::ordered_json;

template <typename Record>
void read(const Json& value) {
    try {
        const std::vector<Record> rows =
            value.is_array() ? molv::prisma_handle::recordsFrom<Record>(value) : std::vector{Record::fromJson(value)};
        for (const Record& row : rows)
            if (!(Record::fromJson(row.toJson()) == row)) std::abort();
    } catch (const molv::PrismaError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace molv;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const fuzz::Header h = fuzz::splitHeader(input);
    const Json value = engine_reply::decode(QByteArray(h.payload.data(), qsizetype(h.payload.size())));
    if (value.is_discarded()) return 0;
    switch (h.value(0, 0)) {
    case 5: {
        (void)engine_reply::errorMessage(value);
        (void)engine_reply::errorCode(value);
        const auto errors = value.is_object() ? value.find("errors") : value.end();
        if (errors != value.end() && errors->is_array() && !errors->empty()) {
            (void)engine_reply::errorMessage((*errors)[0]);
            (void)engine_reply::errorCode((*errors)[0]);
        }
        break;
    }
    case 1: read<TbGroup>(value); break;
    case 2: read<User>(value); break;
    case 3: read<Migrate>(value); break;
    case 4: read<AffectedRowsOutput>(value); break;
    default: read<TbDevice>(value); break;
    }
    return 0;
}
