// The outcome of one exchange with the local device service.
#pragma once
#include <QString>
#include <nlohmann/json.hpp>

namespace molv {

struct HttpResponse {
    bool result = false; // the service answered with a status from 200 to 299
    nlohmann::ordered_json data; // the decoded reply body; null when result is false
    // A whole reply with a 2xx status came, decodable or not: the service has run the operation,
    // so the request must not be sent again.
    bool arrived = false;
};

// The record's text form in log lines: its type only, never the reply.
inline QString toString(const HttpResponse&) {
    return QStringLiteral("HttpResponse");
}

} // namespace molv
