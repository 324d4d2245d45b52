// A device-service reply: the body decoding, the message of its code and the reading of its data
// as a value reply and as a key reply.
// Input: a line "keyType [scalerType [scalerParam]]", then the reply body.
#include "app/const/error_text.h"
#include "app/request/http_transformer.h"
#include "app/tool/codec/codec_error.h"
#include "app/tool/codec/read_data.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace molv;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const fuzz::Header h = fuzz::splitHeader(input);

    HttpResponse response;
    try {
        response = HttpTransformer::instance().parse(QByteArray(h.payload.data(), qsizetype(h.payload.size())));
    } catch (const UndecodableReply&) {
        return 0;
    }
    const nlohmann::ordered_json& body = response.data;
    (void)error_text::errorCode(body);
    if (!body.is_object()) return 0;
    if (const auto code = body.find("code"); code != body.end()) {
        (void)error_text::errorCode(*code);
        if (code->is_number_integer()) (void)error_text::errorCode(code->get<int>());
    }
    if (const auto msg = body.find("msg"); msg != body.end() && msg->is_string())
        (void)error_text::errorCode715(QString::fromStdString(msg->get<std::string>()));
    const auto reply = body.find("data");
    if (reply == body.end() || !reply->is_string()) return 0;
    const QString hex = QString::fromStdString(reply->get<std::string>());
    (void)read_data::readValData(hex);
    try {
        (void)read_data::readKeyData(h.value(0, 101), hex, h.at(1), h.at(2));
    } catch (const CodecError&) {
    }
    return 0;
}
