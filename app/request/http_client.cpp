#include "app/request/http_client.h"

#include "app/request/http_transformer.h"
#include "app/request/keep_alive_client.h"
#include "app/tool/log_utils.h"
#include "platform/engine/settings.h"

#include <QCoreApplication>
#include <QThread>
#include <stdexcept>

namespace molv {
namespace {

// A plain pointer: thread_local objects with destructors are not allowed in the module.
thread_local HttpClient* currentClient = nullptr;

HttpClientOwner* applicationThreadOwner = nullptr;

void endApplicationThreadClient() {
    delete applicationThreadOwner;
    applicationThreadOwner = nullptr;
}

const QString kFailure = QStringLiteral("请求异常----------------------------------");

// Name of the limit on a reply's size (the default is the keep-alive client's).
constexpr const char* kMaxReplyBytes = "deviceService.reply";

} // namespace

// The link runs on this thread: no hop to a network thread per exchange. It follows no redirect and
// uses no proxy.
HttpClient::HttpClient() : link_(new KeepAliveClient(this)) {}

HttpClient::~HttpClient() = default;

HttpClient& HttpClient::instance() {
    if (currentClient) return *currentClient;
    auto* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        throw std::logic_error("the device link needs an HttpClientOwner on this thread");
    applicationThreadOwner = new HttpClientOwner;
    qAddPostRoutine(endApplicationThreadClient);
    return *currentClient;
}

HttpClientOwner::HttpClientOwner() : client_(new HttpClient) {
    if (currentClient) {
        delete client_;
        throw std::logic_error("this thread already has a device service client");
    }
    currentClient = client_;
}

HttpClientOwner::~HttpClientOwner() {
    if (currentClient == client_) currentClient = nullptr;
    delete client_;
}

QCoro::Task<HttpResponse> HttpClient::request(nlohmann::ordered_json object) {
    const auto& settings = Settings::instance();
    KeepAliveClient::Request request;
    request.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json; charset=utf-8")});
    request.body =
        QByteArray::fromStdString(object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    // Never sent again below tryRequest's count: a connection that closes before any reply byte may
    // have carried the request to the service first (a page printed, a handle opened). The reuse
    // window and the look at a kept-alive connection before the write keep one that the service
    // closed while idle from being used, so hardly a request fails for it.
    request.resendable = false;
    KeepAliveClient::Limits limits;
    limits.connectMs = settings.timeoutMs(QLatin1String(kConnectTimeout), kDefaultTimeoutMs);
    limits.sendMs = settings.timeoutMs(QLatin1String(kSendTimeout), kDefaultTimeoutMs);
    limits.receiveMs = settings.timeoutMs(QLatin1String(kReceiveTimeout), kDefaultTimeoutMs);
    limits.maxReplyBytes = settings.sizeLimit(QLatin1String(kMaxReplyBytes), KeepAliveClient::kDefaultMaxReplyBytes);

    const KeepAliveClient::Reply reply = co_await link_->exchange(
        settings.deviceServiceHost(), static_cast<quint16>(settings.deviceServicePort()), std::move(request), limits);

    QString failure;
    bool arrived = false;
    // The order decides which failure is named, so two branches say the same.
    // NOLINTNEXTLINE(bugprone-branch-clone)
    if (reply.timedOut || reply.status == 0) {
        failure = reply.failure;
    } else if (reply.status < 200 || reply.status > 299) {
        // A bad status outranks a reply cut short.
        failure = QStringLiteral("HTTP status %1").arg(reply.status);
    } else if (!reply.failure.isEmpty()) {
        failure = reply.failure;
    } else {
        try {
            co_return HttpTransformer::instance().parse(reply.body);
        } catch (const UndecodableReply& e) {
            // Never the parser's own message: it quotes the body.
            failure = QString::fromLatin1(e.what());
            arrived = true;
        }
    }
    LogUtils::d(kFailure + failure);
    co_return HttpResponse{false, nullptr, arrived};
}

} // namespace molv
