// HTTP/1.1 to a loopback service on the calling thread: one connection per exchange in flight, kept
// alive for the next one, and each phase of an exchange under its own time limit.
#pragma once
#include <QByteArray>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <utility>

class QTcpSocket;

namespace molv {

class KeepAliveClient : public QObject {
public:
    // Well above the largest reply of the services this client talks to (a few megabytes).
    static constexpr qint64 kDefaultMaxReplyBytes = qint64{64} * 1024 * 1024;

    struct Limits {
        int connectMs = 0; // until the connection stands (a kept-alive one stands already)
        int sendMs = 0; // until the request is written
        int receiveMs = 0; // from then on, restarted by every arriving byte
        int totalMs = 0; // the whole exchange, when not 0
        qint64 maxReplyBytes = kDefaultMaxReplyBytes; // a larger body fails the exchange
    };

    struct Request {
        QByteArray method = QByteArrayLiteral("POST");
        QByteArray path = QByteArrayLiteral("/");
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        // Sent once more on a fresh connection when a kept-alive one closed before any byte of the
        // reply. Off for a request that must never run twice: the peer may have carried it out
        // before it closed.
        bool resendable = true;
    };

    struct Reply {
        int status = 0; // 0 until a status line arrived
        QByteArray body;
        // Empty when a whole reply arrived; else what went wrong (never a byte of the exchange).
        QString failure;
        bool timedOut = false;
        // The connection was refused: the request certainly did not arrive.
        bool refused = false;
    };

    explicit KeepAliveClient(QObject* parent = nullptr);
    // Ends every exchange in flight: their sockets are aborted and their tasks never resume.
    ~KeepAliveClient() override;

    // Never throws for a failed exchange; the reply says what went wrong.
    QCoro::Task<Reply> exchange(QString host, quint16 port, Request request, Limits limits);

    // Closes the kept-alive connections (the service went away).
    void closeIdle();
    // Ends every exchange in flight with the failure, and closes the kept-alive connections: the
    // service is gone, so nothing waits for its sockets to notice. The tasks resume from the event
    // loop.
    void abortAll(const QString& failure);
    int idleCount() const;

    static constexpr int kMaxIdle = 8;
    // A connection idle for longer is closed rather than reused: a peer that ends idle connections
    // (the device service does after a second) may be closing it just as the request goes out, and
    // a request that must not run twice would then fail.
    static constexpr int kReuseWithinMs = 500;
    void setReuseWithinMs(int ms) { reuseWithinMs_ = ms; }

private:
    class Exchange;

    struct Idle {
        QString host;
        quint16 port = 0;
        QPointer<QTcpSocket> socket;
        QElapsedTimer since;
    };

    // A kept-alive connection to the address that can still carry a request, else null.
    QTcpSocket* takeIdle(const QString& host, quint16 port);
    void keepIdle(const QString& host, quint16 port, QTcpSocket* socket);
    void dropIdle(QTcpSocket* socket);
    static void discard(QTcpSocket* socket);

    QList<Idle> idle_;
    int reuseWithinMs_ = kReuseWithinMs;
    QList<QPointer<Exchange>> inFlight_;
};

} // namespace molv
