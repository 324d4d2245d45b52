// Turns a successful (2xx) reply body into an HttpResponse.
#pragma once
#include "app/request/http_response.h"

#include <QByteArray>
#include <stdexcept>

namespace molv {

// A 2xx body that is not JSON.
class UndecodableReply : public std::runtime_error {
public:
    UndecodableReply() : std::runtime_error("the reply body is not JSON") {}
};

class HttpParse {
public:
    virtual ~HttpParse() = default;
    // Throws UndecodableReply for a body that cannot be decoded.
    virtual HttpResponse parse(const QByteArray& body) const = 0;
};

class HttpTransformer final : public HttpParse {
public:
    static const HttpTransformer& instance();
    // Logs "HttpResponse.success: " with the body, secrets masked; a body that is JSON but not an
    // object is masked as a whole, since its plain text may be anything.
    HttpResponse parse(const QByteArray& body) const override;
};

} // namespace molv
