// What the engine's reply bodies say: the decoded body, and the message and code of an error
// object it carries. Pure, so that the fuzz harness reaches what the engine link reads.
#pragma once
#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

namespace molv::engine_reply {

// The body as the outside JSON parse reads it (discarded when it is not JSON or nests too deeply);
// an empty body is the empty object, judged by its status.
nlohmann::ordered_json decode(const QByteArray& body);
// The message of an engine error object: its user-facing message, else its message, else its error.
QString errorMessage(const nlohmann::ordered_json& error);
// Its "error_code", else the user-facing one's; empty when neither is a text.
QString errorCode(const nlohmann::ordered_json& error);

} // namespace molv::engine_reply
