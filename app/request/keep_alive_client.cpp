#include "app/request/keep_alive_client.h"

#include "app/request/http_reply_parser.h"
#include "platform/os/socket_peek.h"

#include <QMetaObject>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTimer>
#include <coroutine>
#include <functional>
#include <limits>
#include <optional>

namespace molv {
namespace {

QByteArray requestBytes(const QString& host, quint16 port, const KeepAliveClient::Request& request) {
    QByteArray bytes;
    bytes.reserve(request.body.size() + 256);
    bytes += request.method + ' ' + request.path + " HTTP/1.1\r\nHost: " + host.toUtf8() + ':' +
             QByteArray::number(port) + "\r\n";
    for (const auto& [name, value] : request.headers) bytes += name + ": " + value + "\r\n";
    if (!request.body.isEmpty() || request.method != "GET")
        bytes += "Content-Length: " + QByteArray::number(request.body.size()) + "\r\n";
    bytes += "\r\n";
    bytes += request.body;
    return bytes;
}

} // namespace

// One request and its reply on one connection. It ends exactly once: with a whole reply, a failure
// or a time-out; the awaiting task resumes from the event loop, never inside a socket's signal.
class KeepAliveClient::Exchange : public QObject {
public:
    Exchange(KeepAliveClient* client, QString host, quint16 port, QTcpSocket* socket, bool reused, QByteArray bytes,
             Limits limits)
        : QObject(client), host_(std::move(host)), port_(port), socket_(socket), reused_(reused),
          bytes_(std::move(bytes)), limits_(limits) {
        phaseTimer_.setSingleShot(true);
        connect(&phaseTimer_, &QTimer::timeout, this, [this] { expire(names[static_cast<int>(phase_)], limitMs_); });
        if (limits_.totalMs > 0) {
            totalTimer_.setSingleShot(true);
            connect(&totalTimer_, &QTimer::timeout, this, [this] { expire(nullptr, limits_.totalMs); });
        }
    }

    void start() {
        if (limits_.totalMs > 0) totalTimer_.start(limits_.totalMs);
        connect(socket_, &QTcpSocket::readyRead, this, &Exchange::readAvailable);
        connect(socket_, &QTcpSocket::bytesWritten, this, [this] {
            if (phase_ == Phase::Send && socket_->bytesToWrite() == 0) enter(Phase::Receive, limits_.receiveMs);
        });
        connect(socket_, &QTcpSocket::errorOccurred, this, &Exchange::socketError);
        connect(socket_, &QTcpSocket::disconnected, this, &Exchange::peerClosed);
        if (reused_) {
            send();
            return;
        }
        connect(socket_, &QTcpSocket::connected, this, &Exchange::send);
        enter(Phase::Connect, limits_.connectMs);
        // Unbuffered: a request is written at once from the caller's pass, which spares the event
        // loop a write notifier turned on and off for every exchange.
        socket_->connectToHost(host_, port_, QIODevice::ReadWrite | QIODevice::Unbuffered);
    }

    bool done() const { return done_; }
    void abort(const QString& failure) {
        if (!done_) fail(failure);
    }
    void await(std::coroutine_handle<> waiter) { waiter_ = waiter; }
    Reply& reply() { return reply_; }
    // The connection was kept alive from an earlier exchange and went away before any byte of
    // the reply: the peer closed it while it stood idle, so the request never reached it.
    bool closedWhileIdle() const { return reused_ && closedBeforeReply_; }

private:
    enum class Phase { Connect, Send, Receive };
    using Body = http_reply::Body;
    static constexpr const char* names[] = {"connect", "send", "receive"};

    void enter(Phase phase, int ms) {
        phase_ = phase;
        limitMs_ = ms;
        phaseTimer_.start(ms);
    }

    void send() {
        if (done_) return;
        enter(Phase::Send, limits_.sendMs);
        if (socket_->write(bytes_) < 0) { // unbuffered, a failed write says so only here
            socketError(socket_->error());
            return;
        }
        if (!done_ && phase_ == Phase::Send && socket_->bytesToWrite() == 0) enter(Phase::Receive, limits_.receiveMs);
    }

    void readAvailable() {
        readBytes();
        // Unbuffered, the socket tells of the peer's close or a failure only in the state the read
        // leaves behind, without a signal.
        if (!done_ && socket_ && socket_->state() == QAbstractSocket::UnconnectedState) {
            if (socket_->error() == QAbstractSocket::RemoteHostClosedError)
                peerClosed();
            else
                socketError(socket_->error());
        }
    }

    void readBytes() {
        if (done_ || !socket_) return;
        const QByteArray bytes = socket_->readAll();
        if (bytes.isEmpty()) return;
        anyByte_ = true;
        // The body is held to the limit where it is read; this bounds what framing, interim heads
        // or trailers could add around it.
        received_ += bytes.size();
        const qint64 max = limits_.maxReplyBytes;
        const qint64 allowed = max > (std::numeric_limits<qint64>::max() - http_reply::kMaxHeadBytes) / 2
                                   ? std::numeric_limits<qint64>::max()
                                   : max * 2 + http_reply::kMaxHeadBytes;
        if (received_ > allowed) {
            fail(http_reply::tooLarge(limits_.maxReplyBytes));
            return;
        }
        if (phase_ != Phase::Receive)
            enter(Phase::Receive, limits_.receiveMs);
        else
            phaseTimer_.start(limits_.receiveMs);
        buffer_ += bytes;
        parse();
    }

    void socketError(QAbstractSocket::SocketError error) {
        if (done_) return;
        if (error == QAbstractSocket::RemoteHostClosedError) {
            peerClosed();
            return;
        }
        if (!anyByte_ && error == QAbstractSocket::ConnectionRefusedError) reply_.refused = true;
        if (!anyByte_ && error != QAbstractSocket::ConnectionRefusedError) closedBeforeReply_ = true;
        fail(socket_->errorString());
    }

    void peerClosed() {
        if (done_) return;
        readBytes();
        if (done_) return;
        if (headDone_ && body_ == Body::UntilClose) {
            reply_.body = std::move(buffer_);
            finish(false);
            return;
        }
        closedBeforeReply_ = !anyByte_;
        fail(QStringLiteral("the service closed the connection before the reply was complete"));
    }

    void expire(const char* phase, int ms) {
        if (done_) return;
        reply_.timedOut = true;
        fail(phase ? QStringLiteral("%1 time-out after %2 ms").arg(QLatin1String(phase)).arg(ms)
                   : QStringLiteral("time-out after %1 ms").arg(ms));
    }

    bool parseHead() {
        const http_reply::HeadResult result = http_reply::parseHead(buffer_, limits_.maxReplyBytes);
        if (result.head.status >= 200) reply_.status = result.head.status;
        if (result.progress == http_reply::Progress::Failed) fail(result.failure);
        if (result.progress != http_reply::Progress::Done) return false;
        buffer_.remove(0, result.consumed);
        if (result.head.status < 200) return true; // an interim answer: the real head follows
        headDone_ = true;
        keepAlive_ = result.head.keepAlive;
        body_ = result.head.body;
        remaining_ = result.head.length;
        if (body_ == Body::Chunked) chunks_.emplace(limits_.maxReplyBytes);
        return true;
    }

    void parse() {
        while (!headDone_ && !done_ && !buffer_.isEmpty())
            if (!parseHead()) return;
        if (!headDone_ || done_) return;
        switch (body_) {
        case Body::None: finish(keepAlive_ && buffer_.isEmpty()); return;
        case Body::Length:
            if (buffer_.size() < remaining_) return;
            reply_.body = buffer_.left(remaining_);
            // Bytes beyond the reply leave the connection in an unknown state.
            finish(keepAlive_ && buffer_.size() == remaining_);
            return;
        case Body::Chunked: {
            qsizetype consumed = 0;
            const http_reply::Progress progress = chunks_->feed(buffer_, &consumed);
            buffer_.remove(0, consumed);
            if (progress == http_reply::Progress::Failed) {
                fail(chunks_->failure());
            } else if (progress == http_reply::Progress::Done) {
                reply_.body = chunks_->takeBody();
                finish(keepAlive_ && buffer_.isEmpty());
            }
            return;
        }
        case Body::UntilClose:
            if (buffer_.size() > limits_.maxReplyBytes) fail(http_reply::tooLarge(limits_.maxReplyBytes));
            return;
        }
    }

    void fail(const QString& failure) {
        reply_.failure = failure;
        finish(false);
    }

    void finish(bool reusable);

    QString host_;
    quint16 port_;
    QPointer<QTcpSocket> socket_;
    bool reused_;
    QByteArray bytes_;
    Limits limits_;
    QTimer phaseTimer_;
    QTimer totalTimer_;
    Phase phase_ = Phase::Send;
    int limitMs_ = 0;
    QByteArray buffer_;
    bool anyByte_ = false;
    qint64 received_ = 0;
    bool closedBeforeReply_ = false;
    bool headDone_ = false;
    bool keepAlive_ = false;
    Body body_ = Body::None;
    qint64 remaining_ = 0;
    std::optional<http_reply::ChunkDecoder> chunks_;
    Reply reply_;
    bool done_ = false;
    std::coroutine_handle<> waiter_;
};

void KeepAliveClient::Exchange::finish(bool reusable) {
    done_ = true;
    phaseTimer_.stop();
    totalTimer_.stop();
    if (socket_) {
        disconnect(socket_, nullptr, this, nullptr);
        auto* client = static_cast<KeepAliveClient*>(parent());
        if (reusable && socket_->state() == QAbstractSocket::ConnectedState)
            client->keepIdle(host_, port_, socket_);
        else
            discard(socket_);
        socket_ = nullptr;
    }
    // Resumed from the event loop, so the task may end this client without pulling a socket out
    // from under its own signal; a client that goes first takes this object, and the call, with it.
    // The call belongs to the client, not to this object, so the task may delete this object.
    if (waiter_)
        QMetaObject::invokeMethod(
            parent(), [waiter = waiter_] { waiter.resume(); }, Qt::QueuedConnection);
}

namespace {
struct ExchangeDone {
    bool done;
    std::function<void(std::coroutine_handle<>)> park;
    bool await_ready() const noexcept { return done; }
    void await_suspend(std::coroutine_handle<> waiter) { park(waiter); }
    void await_resume() const noexcept {}
};
} // namespace

KeepAliveClient::KeepAliveClient(QObject* parent) : QObject(parent) {}

KeepAliveClient::~KeepAliveClient() {
    for (const QPointer<Exchange>& exchange : std::as_const(inFlight_)) delete exchange.data();
    closeIdle();
}

QCoro::Task<KeepAliveClient::Reply> KeepAliveClient::exchange(QString host, quint16 port, Request request,
                                                              Limits limits) {
    const QByteArray bytes = requestBytes(host, port, request);
    const bool resendable = request.resendable;
    for (int attempt = 1;; ++attempt) {
        QTcpSocket* socket = takeIdle(host, port);
        const bool reused = socket != nullptr;
        if (!reused) {
            socket = new QTcpSocket(this);
            // A user's proxy setting must never divert loopback traffic.
            socket->setProxy(QNetworkProxy::NoProxy);
            socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        }
        auto* exchange = new Exchange(this, host, port, socket, reused, bytes, limits);
        inFlight_.append(exchange);
        exchange->start();
        co_await ExchangeDone{exchange->done(), [exchange](std::coroutine_handle<> h) { exchange->await(h); }};
        inFlight_.removeAll(exchange);
        Reply reply = std::move(exchange->reply());
        const bool again = resendable && exchange->closedWhileIdle() && !reply.timedOut && attempt == 1;
        delete exchange;
        if (!again) co_return reply;
    }
}

QTcpSocket* KeepAliveClient::takeIdle(const QString& host, quint16 port) {
    while (!idle_.isEmpty()) {
        // The most recently used first: the least likely to have timed out at the peer.
        Idle entry = idle_.takeLast();
        QTcpSocket* socket = entry.socket.data();
        if (!socket) continue;
        disconnect(socket, nullptr, this, nullptr);
        const bool usable = entry.host == host && entry.port == port && !entry.since.hasExpired(reuseWithinMs_) &&
                            socket->state() == QAbstractSocket::ConnectedState && socket->bytesAvailable() == 0 &&
                            os::peekIdleSocket(socket->socketDescriptor()) == os::IdleSocket::Open;
        if (usable) return socket;
        discard(socket);
    }
    return nullptr;
}

void KeepAliveClient::keepIdle(const QString& host, quint16 port, QTcpSocket* socket) {
    if (idle_.size() >= kMaxIdle) {
        discard(socket);
        return;
    }
    // A connection that closes or speaks while idle is of no further use.
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { dropIdle(socket); });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { dropIdle(socket); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] { dropIdle(socket); });
    Idle entry{host, port, socket, {}};
    entry.since.start();
    idle_.append(entry);
}

void KeepAliveClient::dropIdle(QTcpSocket* socket) {
    for (qsizetype i = 0; i < idle_.size(); ++i) {
        if (idle_[i].socket == socket) {
            idle_.removeAt(i);
            disconnect(socket, nullptr, this, nullptr);
            discard(socket);
            return;
        }
    }
}

void KeepAliveClient::discard(QTcpSocket* socket) {
    socket->abort();
    socket->deleteLater();
}

void KeepAliveClient::closeIdle() {
    const QList<Idle> idle = std::exchange(idle_, {});
    for (const Idle& entry : idle) {
        if (!entry.socket) continue;
        disconnect(entry.socket, nullptr, this, nullptr);
        discard(entry.socket);
    }
}

void KeepAliveClient::abortAll(const QString& failure) {
    closeIdle();
    const QList<QPointer<Exchange>> exchanges = inFlight_;
    for (const QPointer<Exchange>& exchange : exchanges)
        if (exchange) exchange->abort(failure);
}

int KeepAliveClient::idleCount() const {
    return static_cast<int>(idle_.size());
}

} // namespace molv
