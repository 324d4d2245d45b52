// The keep-alive client's reading of a reply: the head (status line, interim answers, headers), the
// body by length, in chunks with trailers, or until the close, each as it arrives in pieces from a
// loopback peer that closes the connection after the last one.
// Input: the reply's bytes, in pieces separated by lines "%%" (each piece written on its own).
#include "app/request/keep_alive_client.h"
#include "fuzz/fuzz_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstdlib>

namespace {

using molv::KeepAliveClient;

QCoro::Task<void> run(KeepAliveClient* client, quint16 port, KeepAliveClient::Reply* reply, bool* done) {
    KeepAliveClient::Request request;
    request.body = QByteArrayLiteral("{}");
    *reply = co_await client->exchange(QStringLiteral("127.0.0.1"), port, std::move(request), {2000, 2000, 2000, 5000});
    *done = true;
}

template <typename Condition>
bool spinUntil(Condition condition) {
    QElapsedTimer since;
    since.start();
    while (!condition()) {
        if (since.hasExpired(10000)) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTcpServer* server = [] {
        auto* s = new QTcpServer();
        if (!s->listen(QHostAddress::LocalHost)) std::abort();
        return s;
    }();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    KeepAliveClient::Reply reply;
    bool done = false;
    {
        KeepAliveClient client;
        QCoro::Task<void> task = run(&client, server->serverPort(), &reply, &done);
        if (!spinUntil([] { return server->hasPendingConnections(); })) std::abort();
        QTcpSocket* peer = server->nextPendingConnection();
        // The request is read whole first: a close with unread bytes would reset the connection.
        QByteArray request;
        if (!spinUntil([&] { return (request += peer->readAll()).endsWith("\r\n\r\n{}"); })) std::abort();
        for (const std::string_view piece : molv::fuzz::splitPieces(input)) {
            peer->write(piece.data(), qint64(piece.size()));
            peer->flush();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        peer->disconnectFromHost();
        // The client ends every exchange on the peer's close, well within its own time limits.
        if (!spinUntil([&] { return done; })) std::abort();
        delete peer;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (reply.failure.isEmpty() && (reply.status < 200 || reply.timedOut)) std::abort();
    return 0;
}
