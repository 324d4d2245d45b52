#include "app/orm/engine_reply.h"

#include "app/tool/json_read.h"

namespace molv::engine_reply {

using json_read::Json;

Json decode(const QByteArray& body) {
    if (body.trimmed().isEmpty()) return Json::object();
    return json_read::parse(body);
}

QString errorMessage(const Json& error) {
    if (const auto facing = json_read::text(json_read::member(error, "user_facing_error"), "message")) return *facing;
    for (const char* key : {"message", "error"})
        if (const auto text = json_read::text(error, key)) return *text;
    return QStringLiteral("Unknown error");
}

QString errorCode(const Json& error) {
    if (const auto code = json_read::text(error, "error_code")) return *code;
    return json_read::textOrEmpty(json_read::member(error, "user_facing_error"), "error_code");
}

} // namespace molv::engine_reply
