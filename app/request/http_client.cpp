#include "app/request/http_client.h"

#include "app/request/http_transformer.h"
#include "app/tool/log_utils.h"
#include "platform/engine/settings.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QUrl>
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

// The connect, send and receive limits of one exchange. Qt has one inactivity timer per request;
// here each phase has its own limit: connect until the first body bytes are written, send until the
// request is out, receive from then on, restarted by every arriving byte.
class ExchangeTimer : public QObject {
public:
    ExchangeTimer(QNetworkReply* reply, int connectMs, int sendMs, int receiveMs)
        : QObject(reply), reply_(reply), sendMs_(sendMs), receiveMs_(receiveMs) {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, this, &ExchangeTimer::expire);
        QObject::connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
            if (phase_ == Phase::Connect && sent > 0) enter(Phase::Send, sendMs_);
        });
        QObject::connect(reply, &QNetworkReply::requestSent, this, [this] { enter(Phase::Receive, receiveMs_); });
        QObject::connect(reply, &QNetworkReply::metaDataChanged, this, &ExchangeTimer::received);
        QObject::connect(reply, &QNetworkReply::downloadProgress, this, &ExchangeTimer::received);
        QObject::connect(reply, &QNetworkReply::finished, &timer_, &QTimer::stop);
        enter(Phase::Connect, connectMs);
    }

    // Empty unless a limit ended the exchange.
    QString expired() const { return expired_; }

private:
    enum class Phase { Connect, Send, Receive };

    void enter(Phase phase, int ms) {
        phase_ = phase;
        limitMs_ = ms;
        timer_.start(ms);
    }
    void received() {
        if (phase_ != Phase::Receive)
            enter(Phase::Receive, receiveMs_);
        else
            timer_.start(receiveMs_);
    }
    void expire() {
        static const char* names[] = {"connect", "send", "receive"};
        expired_ =
            QStringLiteral("%1 time-out after %2 ms").arg(QLatin1String(names[static_cast<int>(phase_)])).arg(limitMs_);
        reply_->abort();
    }

    QNetworkReply* reply_;
    QTimer timer_;
    Phase phase_ = Phase::Connect;
    int limitMs_ = 0;
    int sendMs_;
    int receiveMs_;
    QString expired_;
};

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

} // namespace

HttpClient::HttpClient() : manager_(new QNetworkAccessManager(this)) {
    // A user's http_proxy must never divert loopback traffic, and the service is never redirected.
    manager_->setProxy(QNetworkProxy::NoProxy);
    manager_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    manager_->setStrictTransportSecurityEnabled(false);
}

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
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(settings.deviceServiceHost());
    url.setPort(settings.deviceServicePort());
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json; charset=utf-8"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    const QByteArray body =
        QByteArray::fromStdString(object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));

    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(manager_->post(request, body));
    auto* timer = new ExchangeTimer(reply.get(), settings.timeoutMs(QLatin1String(kConnectTimeout), kDefaultTimeoutMs),
                                    settings.timeoutMs(QLatin1String(kSendTimeout), kDefaultTimeoutMs),
                                    settings.timeoutMs(QLatin1String(kReceiveTimeout), kDefaultTimeoutMs));
    if (!reply->isFinished()) co_await qCoro(reply.get(), &QNetworkReply::finished);

    QString failure;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!timer->expired().isEmpty()) {
        failure = timer->expired();
    } else if (!status.isValid()) { // NOLINT(bugprone-branch-clone): a bad status outranks a transport error
        failure = reply->errorString();
    } else if (const int code = status.toInt(); code < 200 || code > 299) {
        failure = QStringLiteral("HTTP status %1").arg(code);
    } else if (reply->error() != QNetworkReply::NoError) {
        failure = reply->errorString();
    } else {
        try {
            co_return HttpTransformer::instance().parse(reply->readAll());
        } catch (const UndecodableReply& e) {
            // Never the parser's own message: it quotes the body.
            failure = QString::fromLatin1(e.what());
        }
    }
    LogUtils::d(kFailure + failure);
    co_return HttpResponse{};
}

} // namespace molv
