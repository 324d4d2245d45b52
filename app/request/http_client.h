// The client of the local device service: JSON POSTs to its base address on the loopback
// interface. One client per thread that uses the device link, each ended by an explicit owner.
#pragma once
#include "app/request/http_response.h"

#include <QCoroTask>
#include <QObject>
#include <nlohmann/json.hpp>

namespace molv {

class KeepAliveClient;

class HttpClient : public QObject {
public:
    // The calling thread's client. On the application's thread the first use makes one that ends
    // when the application object goes; any other thread must hold an HttpClientOwner first
    // (std::logic_error otherwise).
    static HttpClient& instance();

    // Posts the object once and completes with the outcome: whatever the connection does, the
    // service receives it at most once per call. Every failure of the exchange (refused,
    // reset, a connect/send/receive time-out, a status outside 200-299, a body that is not JSON) is
    // logged once and gives result false; nothing is thrown for it. A whole 2xx body that is not
    // JSON is marked as arrived.
    QCoro::Task<HttpResponse> request(nlohmann::ordered_json object);

    // Names of the time-outs in the settings.
    static constexpr const char* kConnectTimeout = "deviceService.connect";
    static constexpr const char* kSendTimeout = "deviceService.send";
    static constexpr const char* kReceiveTimeout = "deviceService.receive";
    static constexpr int kDefaultTimeoutMs = 60000;

private:
    friend class HttpClientOwner;
    HttpClient();
    ~HttpClient() override;
    KeepAliveClient* link_;
};

// Owns the client of the thread that constructs it (a worker that uses the device link holds one
// for its lifetime) and ends it on destruction, on the same thread.
class HttpClientOwner {
public:
    HttpClientOwner();
    ~HttpClientOwner();
    HttpClientOwner(const HttpClientOwner&) = delete;
    HttpClientOwner& operator=(const HttpClientOwner&) = delete;
    HttpClient& client() { return *client_; }

private:
    HttpClient* client_;
};

} // namespace molv
