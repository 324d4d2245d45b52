/*
 * Decodes the body of a successful reply and logs a masked copy of it; the one shared instance
 * holds no state between calls.
 */
#include "app/request/http_transformer.h"

#include "app/tool/json_read.h"
#include "app/tool/log_utils.h"
#include "app/tool/redact.h"

namespace molv {

const HttpTransformer& HttpTransformer::instance() {
    static const HttpTransformer transformer;
    return transformer;
}

HttpResponse HttpTransformer::parse(const QByteArray& body) const {
    nlohmann::ordered_json decoded = json_read::parse(body);
    if (decoded.is_discarded()) throw UndecodableReply();
    // By default dump throws on text that is not valid UTF-8; the replace handler keeps the log
    // line from failing a reply that decoded.
    const QString shown = decoded.is_object() ? QString::fromStdString(redact::json(decoded).dump(
                                                    -1, ' ', false, nlohmann::ordered_json::error_handler_t::replace))
                                              : QString::fromLatin1(redact::kMask);
    LogUtils::d(QStringLiteral("HttpResponse.success: ") + shown);
    return HttpResponse{true, std::move(decoded), true};
}

} // namespace molv
