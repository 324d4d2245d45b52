// The keep-alive client against a scripted peer on raw sockets: reuse of a kept-alive connection,
// a peer that closed it while it stood idle, replies cut short, the reply framings, five exchanges
// in flight at once, and the end of the client while an exchange is in flight.
#include "app/request/keep_alive_client.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/test_env.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using namespace molv;

namespace {

using Reply = KeepAliveClient::Reply;

std::string okReply(const std::string& body, const std::string& extraHeaders = {}) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extraHeaders + "\r\n" + body;
}

// A loopback peer on its own thread. Each accepted connection is served by `serve`, which reads
// requests with `readRequest` and writes what it likes; the connection closes when `serve` returns.
class ScriptedPeer {
public:
    using Serve = std::function<void(ScriptedPeer&, int fd, int connection)>;

    explicit ScriptedPeer(Serve serve) : serve_(std::move(serve)) {
        const test::LoopbackListener listener = test::listenOnLoopback(16);
        listen_ = listener.fd;
        port_ = listener.port;
        acceptor_ = std::thread([this] { acceptLoop(); });
    }
    ~ScriptedPeer() {
        stopping_ = true;
        ::shutdown(listen_, SHUT_RDWR);
        acceptor_.join();
        for (std::thread& t : servers_) t.join();
        ::close(listen_);
    }

    quint16 port() const { return port_; }
    int connections() const { return connections_; }
    int requests() const { return requests_; }
    bool stopping() const { return stopping_; }

    // Reads one request (head and Content-Length body); false when the connection ended first or
    // nothing came within the wait.
    bool readRequest(int fd, int waitMs = 5000) {
        std::string data;
        for (;;) {
            const size_t headEnd = data.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                size_t length = 0;
                const size_t at = data.find("Content-Length: ");
                if (at != std::string::npos && at < headEnd) length = std::stoul(data.substr(at + 16));
                if (data.size() >= headEnd + 4 + length) {
                    ++requests_;
                    return true;
                }
            }
            if (!readable(fd, waitMs)) return false;
            char buffer[4096];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            data.append(buffer, static_cast<size_t>(n));
        }
    }
    static void write(int fd, const std::string& bytes) { ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    // True when the client closed the connection within the wait.
    bool closedByClient(int fd, int waitMs) {
        if (!readable(fd, waitMs)) return false;
        char byte = 0;
        return ::recv(fd, &byte, 1, 0) <= 0;
    }

    // A signal between the test and a connection's script.
    void post(const std::string& what) {
        std::lock_guard lock(mutex_);
        signals_.push_back(what);
        changed_.notify_all();
    }
    bool waitFor(const std::string& what, int waitMs = 5000) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(waitMs), [&] {
            for (const std::string& s : signals_)
                if (s == what) return true;
            return false;
        });
    }

private:
    // Waits in short slices, so that a peer that is being stopped does not hold its threads.
    bool readable(int fd, int waitMs) {
        for (int waited = 0; waited <= waitMs && !stopping_; waited += 20) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0) return true;
        }
        return false;
    }
    void acceptLoop() {
        for (;;) {
            const int fd = ::accept(listen_, nullptr, nullptr);
            if (fd < 0 || stopping_) {
                if (fd >= 0) ::close(fd);
                return;
            }
            const int n = ++connections_;
            servers_.emplace_back([this, fd, n] {
                serve_(*this, fd, n);
                ::close(fd);
                post("closed " + std::to_string(n));
            });
        }
    }

    Serve serve_;
    int listen_ = -1;
    quint16 port_ = 0;
    std::thread acceptor_;
    std::vector<std::thread> servers_;
    std::atomic<int> connections_{0};
    std::atomic<int> requests_{0};
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> signals_;
};

// A peer that takes one request, answers nothing and waits for the client to close the connection.
struct HoldingPeer {
    std::atomic<bool> closed{false};
    ScriptedPeer peer{[this](ScriptedPeer& p, int fd, int) {
        if (!p.readRequest(fd)) return;
        p.post("arrived");
        closed = p.closedByClient(fd, 5000);
        p.post("done");
    }};

    // Lets the event loop carry the request out until the peer has it.
    void waitUntilArrived() {
        for (int i = 0; i < 500 && !peer.waitFor("arrived", 0); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
};

struct KeepAliveClientTest : ::testing::Test {
    KeepAliveClient client;
    KeepAliveClient::Limits limits{2000, 2000, 2000, 0};

    Reply post(quint16 port, const QByteArray& body = "{}", bool resendable = true) {
        KeepAliveClient::Request request;
        request.body = body;
        request.resendable = resendable;
        return test::await(client.exchange(QStringLiteral("127.0.0.1"), port, request, limits));
    }
};

} // namespace

TEST_F(KeepAliveClientTest, ReusesTheConnectionBetweenExchanges) {
    ScriptedPeer peer([](ScriptedPeer& p, int fd, int) {
        while (p.readRequest(fd)) ScriptedPeer::write(fd, okReply("{\"n\":1}"));
    });
    for (int i = 0; i < 3; ++i) {
        const Reply r = post(peer.port());
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, "{\"n\":1}");
        EXPECT_TRUE(r.failure.isEmpty()) << r.failure.toStdString();
    }
    EXPECT_EQ(peer.connections(), 1);
    EXPECT_EQ(client.idleCount(), 1);
}

// A connection idle for longer than the client reuses one is replaced, before the peer's own idle
// limit can close it under a request.
TEST_F(KeepAliveClientTest, AConnectionIdleTooLongIsNotReused) {
    ScriptedPeer peer([](ScriptedPeer& p, int fd, int) {
        while (p.readRequest(fd)) ScriptedPeer::write(fd, okReply("{}"));
    });
    client.setReuseWithinMs(1000);
    ASSERT_EQ(post(peer.port()).status, 200);
    ASSERT_EQ(post(peer.port()).status, 200);
    EXPECT_EQ(peer.connections(), 1);
    QTest::qWait(1300);
    ASSERT_EQ(post(peer.port(), "{}", false).status, 200);
    EXPECT_EQ(peer.connections(), 2);
    EXPECT_EQ(peer.requests(), 3);
}

// The peer ends a kept-alive connection while it stands idle and the event loop has not run since:
// the client must see that before it writes, and send the request once, on a new connection.
TEST_F(KeepAliveClientTest, ANewConnectionReplacesOneThePeerClosedWhileIdle) {
    ScriptedPeer peer([](ScriptedPeer& p, int fd, int connection) {
        if (connection == 1) {
            if (p.readRequest(fd)) ScriptedPeer::write(fd, okReply("first"));
            p.waitFor("close");
            return; // closes the connection
        }
        while (p.readRequest(fd)) ScriptedPeer::write(fd, okReply("second"));
    });
    ASSERT_EQ(post(peer.port()).body, "first");
    ASSERT_EQ(client.idleCount(), 1);
    peer.post("close");
    // Blocks this thread until the peer has closed, so that only the check before reuse can see it.
    ASSERT_TRUE(peer.waitFor("closed 1"));
    const Reply r = post(peer.port());
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "second");
    EXPECT_EQ(peer.connections(), 2);
    EXPECT_EQ(peer.requests(), 2) << "each request was sent once";
}

// A kept-alive connection that the peer closes after the request came in, before any reply byte:
// sent once more on a fresh connection only when the request allows it (it may have been carried out).
TEST_F(KeepAliveClientTest, OnlyAResendableRequestIsSentAgainAfterAReusedConnectionClosed) {
    for (const bool resendable : {true, false}) {
        SCOPED_TRACE(resendable ? "resendable" : "not resendable");
        ScriptedPeer peer([](ScriptedPeer& p, int fd, int connection) {
            if (connection == 1) {
                if (p.readRequest(fd)) ScriptedPeer::write(fd, okReply("first"));
                p.readRequest(fd);
                return; // closes without a reply
            }
            while (p.readRequest(fd)) ScriptedPeer::write(fd, okReply("second"));
        });
        ASSERT_EQ(post(peer.port()).body, "first");
        const Reply r = post(peer.port(), "{}", resendable);
        EXPECT_EQ(r.body, resendable ? "second" : "");
        EXPECT_EQ(r.failure.isEmpty(), resendable);
        EXPECT_EQ(peer.requests(), resendable ? 3 : 2);
    }
}

// The peer that breaks a connection while the reply is on its way: the exchange fails (and is not
// sent again), and the next one gets a fresh connection.
TEST_F(KeepAliveClientTest, AReplyCutShortFailsAndLeavesNoConnectionBehind) {
    struct Case {
        const char* name;
        std::string partial;
        int status; // what the reply says before the cut, 0 when its head never completed
    };
    const std::vector<Case> cases{
        {"in the head", "HTTP/1.1 200 OK\r\nContent-Le", 0},
        {"in a counted body", "HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\n{\"code\":", 200},
        {"in the chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab", 200},
        {"after the last chunk, before its end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n", 200},
        {"before anything", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPeer peer([&c](ScriptedPeer& p, int fd, int connection) {
            if (connection == 1) {
                if (p.readRequest(fd)) ScriptedPeer::write(fd, c.partial);
                return;
            }
            while (p.readRequest(fd)) ScriptedPeer::write(fd, okReply("whole"));
        });
        const Reply cut = post(peer.port());
        EXPECT_FALSE(cut.failure.isEmpty());
        EXPECT_EQ(cut.status, c.status);
        EXPECT_FALSE(cut.timedOut);
        EXPECT_EQ(peer.requests(), 1) << "a fresh connection that broke is not tried again";
        EXPECT_EQ(client.idleCount(), 0);
        const Reply next = post(peer.port());
        EXPECT_EQ(next.body, "whole");
        EXPECT_EQ(peer.connections(), 2);
    }
}

TEST_F(KeepAliveClientTest, ReadsEachFramingAndKeepsOnlyWhatMayBeReused) {
    struct Case {
        const char* name;
        std::string reply;
        QByteArray body;
        bool kept;
    };
    const std::vector<Case> cases{
        {"counted", okReply("{\"a\":1}"), "{\"a\":1}", true},
        {"chunked with a trailer",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3;x=y\r\nabc\r\n2\r\nde\r\n0\r\nT: 1\r\n\r\n", "abcde",
         true},
        {"interim answer first", "HTTP/1.1 100 Continue\r\n\r\n" + okReply("ok"), "ok", true},
        {"connection close", okReply("bye", "Connection: close\r\n"), "bye", false},
        {"HTTP/1.0", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok", "ok", false},
        {"no length: until the end", "HTTP/1.1 200 OK\r\n\r\nto the end", "to the end", false},
        {"bytes beyond the reply", okReply("x") + "HTTP/1.1 200", "x", false},
        {"no content", "HTTP/1.1 204 No Content\r\n\r\n", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPeer peer([&c](ScriptedPeer& p, int fd, int) {
            if (!p.readRequest(fd)) return;
            ScriptedPeer::write(fd, c.reply);
            const bool ending = c.reply.find("\r\n\r\nto the end") != std::string::npos;
            if (!ending) p.closedByClient(fd, 5000);
        });
        KeepAliveClient fresh;
        KeepAliveClient::Request request;
        const Reply r = test::await(fresh.exchange(QStringLiteral("127.0.0.1"), peer.port(), request, limits));
        EXPECT_TRUE(r.failure.isEmpty()) << r.failure.toStdString();
        EXPECT_EQ(r.body, c.body);
        EXPECT_EQ(fresh.idleCount(), c.kept ? 1 : 0);
    }
}

TEST_F(KeepAliveClientTest, AReplyPastItsLimitOrWithASizeThatOverflowsFailsWithoutWaiting) {
    struct Case {
        const char* name;
        std::string reply;
        qint64 limit;
        QString failure; // empty: the body arrives whole
        QByteArray body = {};
    };
    const qint64 normal = KeepAliveClient::kDefaultMaxReplyBytes;
    const auto tooLarge = [](qint64 limit) {
        return QStringLiteral("the reply is larger than the limit of %1 bytes").arg(limit);
    };
    const QString malformed = QStringLiteral("the reply's chunks are malformed");
    const std::string head = "HTTP/1.1 200 OK\r\n";
    const std::string chunked = head + "Transfer-Encoding: chunked\r\n\r\n";
    const std::string x64(64, 'x');
    const std::vector<Case> cases{
        {"a chunk size near the largest number", chunked + "7ffffffffffffffe\r\nabc", normal, tooLarge(normal)},
        {"a chunk size past 64 bits", chunked + "1ffffffffffffffff\r\nabc", normal, malformed},
        {"a chunk without its line end", chunked + "3\r\nabcXY0\r\n\r\n", normal, malformed},
        {"a length of 4 GB", head + "Content-Length: 4294967296\r\n\r\nabc", normal, tooLarge(normal)},
        {"a length past 64 bits", head + "Content-Length: 99999999999999999999\r\n\r\n", normal, tooLarge(normal)},
        {"a counted body past the limit", okReply(std::string(101, 'x')), 100, tooLarge(100)},
        {"chunks past the limit", chunked + "40\r\n" + x64 + "\r\n40\r\n" + x64 + "\r\n", 100, tooLarge(100)},
        {"a body to the end past the limit", head + "\r\n" + std::string(101, 'x'), 100, tooLarge(100)},
        {"a counted body at the limit", okReply(std::string(100, 'x')), 100, {}, QByteArray(100, 'x')},
        {"chunks at the limit",
         chunked + "40\r\n" + x64 + "\r\n24\r\n" + std::string(36, 'x') + "\r\n0\r\n\r\n",
         100,
         {},
         QByteArray(100, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The peer holds the connection open: a client that waited for more would see its close
        // only after five seconds, as a reply cut short.
        ScriptedPeer peer([&c](ScriptedPeer& p, int fd, int) {
            if (!p.readRequest(fd)) return;
            ScriptedPeer::write(fd, c.reply);
            p.closedByClient(fd, 5000);
        });
        KeepAliveClient fresh;
        KeepAliveClient::Limits capped = limits;
        capped.maxReplyBytes = c.limit;
        const Reply r = test::await(fresh.exchange(QStringLiteral("127.0.0.1"), peer.port(), {}, capped));
        EXPECT_EQ(r.failure, c.failure);
        EXPECT_EQ(r.body, c.body);
        EXPECT_EQ(fresh.idleCount(), c.failure.isEmpty() ? 1 : 0);
    }
}

TEST_F(KeepAliveClientTest, FiveExchangesAreInFlightAtOnce) {
    ScriptedPeer peer([](ScriptedPeer& p, int fd, int) {
        if (!p.readRequest(fd)) return;
        // Answers only once all five have arrived (or, failing that, with an error).
        p.post("arrived");
        const bool together = p.waitFor("five");
        ScriptedPeer::write(fd, together ? okReply("ok") : "HTTP/1.1 500 X\r\nContent-Length: 0\r\n\r\n");
        p.readRequest(fd, 2000);
    });
    std::thread counter([&peer] {
        for (int i = 0; i < 50 && peer.requests() < 5; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (peer.requests() == 5) peer.post("five");
    });
    std::vector<int> statuses;
    auto all = [&]() -> QCoro::Task<void> {
        std::vector<QCoro::Task<Reply>> tasks;
        KeepAliveClient::Request request;
        for (int i = 0; i < 5; ++i)
            tasks.push_back(client.exchange(QStringLiteral("127.0.0.1"), peer.port(), request, limits));
        for (auto& t : tasks) statuses.push_back((co_await std::move(t)).status);
    };
    limits = {10000, 10000, 10000, 0};
    test::await(all());
    counter.join();
    EXPECT_EQ(statuses, std::vector<int>(5, 200));
    EXPECT_EQ(peer.connections(), 5);
}

TEST_F(KeepAliveClientTest, PhaseLimitsEndTheExchangeWithTheirText) {
    ScriptedPeer peer([](ScriptedPeer& p, int fd, int) {
        if (!p.readRequest(fd)) return;
        ScriptedPeer::write(fd, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nab");
        p.closedByClient(fd, 5000);
    });
    limits = {2000, 2000, 100, 0};
    const Reply r = post(peer.port());
    EXPECT_TRUE(r.timedOut);
    EXPECT_EQ(r.failure, "receive time-out after 100 ms");
    EXPECT_EQ(client.idleCount(), 0);

    limits = {2000, 2000, 2000, 100};
    const Reply total = post(peer.port());
    EXPECT_TRUE(total.timedOut);
    EXPECT_EQ(total.failure, "time-out after 100 ms");
}

TEST_F(KeepAliveClientTest, ARefusedConnectionSaysSo) {
    quint16 port = 0;
    {
        ScriptedPeer gone([](ScriptedPeer&, int, int) {});
        port = gone.port();
    }
    const Reply r = post(port);
    EXPECT_TRUE(r.refused);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.failure.isEmpty());
}

// The service went away: what is in flight ends with the given failure rather than waiting for
// its socket to notice, and nothing is kept alive for the next exchange.
TEST_F(KeepAliveClientTest, AbortingEndsTheExchangesInFlightWithTheFailure) {
    HoldingPeer holding;
    std::optional<KeepAliveClient::Reply> reply;
    auto run = [&]() -> QCoro::Task<void> {
        KeepAliveClient::Request request;
        reply = co_await client.exchange(QStringLiteral("127.0.0.1"), holding.peer.port(), request, limits);
    };
    auto task = run();
    holding.waitUntilArrived();
    client.abortAll(QStringLiteral("the service was stopped"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply.has_value(); }, 5000));
    EXPECT_EQ(reply->status, 0);
    EXPECT_EQ(reply->failure, QStringLiteral("the service was stopped"));
    EXPECT_FALSE(reply->timedOut);
    ASSERT_TRUE(holding.peer.waitFor("done"));
    EXPECT_TRUE(holding.closed);
    EXPECT_EQ(client.idleCount(), 0);
}

// The client's end aborts what is in flight: the peer sees the connection close, and the task that
// waited is never resumed into a client that is gone.
TEST_F(KeepAliveClientTest, EndingTheClientClosesExchangesInFlight) {
    HoldingPeer holding;
    auto* doomed = new KeepAliveClient;
    bool resumed = false;
    auto run = [&]() -> QCoro::Task<void> {
        KeepAliveClient::Request request;
        co_await doomed->exchange(QStringLiteral("127.0.0.1"), holding.peer.port(), request, limits);
        resumed = true;
    };
    // Abandoned on purpose: the task and the exchange it awaits stay parked for good.
    auto task = [&run] {
#if defined(__SANITIZE_ADDRESS__)
        __lsan::ScopedDisabler abandoned;
#endif
        return run();
    }();
    holding.waitUntilArrived();
    delete doomed;
    ASSERT_TRUE(holding.peer.waitFor("done"));
    EXPECT_TRUE(holding.closed);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(resumed);
}
