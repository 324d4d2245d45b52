// The engine's HTTP side against clients that send their requests slowly or not at all, or without the
// token: a query of the real client must still be answered at once.
#include "engine_fixture.h"
#include "platform/query_engine/engine_server.h"
#include "tests/support/listen_backlog.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace molv::query_engine {
namespace {

using namespace test;
using namespace std::chrono_literals;

constexpr const char* kToken = "test-token";

// An engine on a SQLite file with a listening HTTP side.
class ServedEngine {
public:
    explicit ServedEngine(Options options = {})
        : engine_(TestEngine::sqlite(options)), server_(engine_->worker(), kToken, options) {
        engine_->raw(createTable(Provider::Sqlite));
        port_ = server_.bind("127.0.0.1", 0);
        thread_ = std::thread([this] { server_.listen(); });
        while (!server_.isRunning()) std::this_thread::sleep_for(1ms);
    }
    ~ServedEngine() {
        server_.stop();
        thread_.join();
    }
    int port() const { return port_; }

    // One query as the store client sends it; false when no answer with data came.
    bool queryAnswers() const {
        httplib::Client client("127.0.0.1", port_);
        client.set_connection_timeout(20);
        client.set_read_timeout(20);
        auto res = client.Post("/", {{"Authorization", std::string("Bearer ") + kToken}},
                               R"({"query": "query {findManyUser {id}}", "variables": {}})",
                               "application/json; charset=utf-8");
        return res && res->status == 200 && json::parse(res->body, nullptr, false).contains("data");
    }

private:
    std::unique_ptr<TestEngine> engine_;
    EngineServer server_;
    int port_ = 0;
    std::thread thread_;
};

int connectTo(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    return fd;
}

bool sendText(int fd, const std::string& text) {
    return ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) == ssize_t(text.size());
}

// Connections that each sent the start of a request and then add one byte now and then, so that
// no single read waits long.
class SlowSenders {
public:
    SlowSenders(int port, int count, const std::string& start, std::string drip) : drip_(std::move(drip)) {
        for (int i = 0; i < count; ++i) {
            fds_.push_back(connectTo(port));
            sendText(fds_.back(), start);
        }
        thread_ = std::thread([this] {
            while (!stopping_) {
                for (int fd : fds_) sendText(fd, drip_);
                std::this_thread::sleep_for(50ms);
            }
        });
    }
    ~SlowSenders() {
        stopping_ = true;
        thread_.join();
        for (int fd : fds_) ::close(fd);
    }
    // Waits (bounded) until the server has closed the first connection; what it answered first goes
    // to reply.
    bool firstClosedByServer(std::string& reply, std::chrono::seconds bound = 20s) {
        const auto end = std::chrono::steady_clock::now() + bound;
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{fds_[0], POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) {
                char buffer[4096];
                ssize_t n = ::recv(fds_[0], buffer, sizeof buffer, 0);
                if (n <= 0) return true;
                reply.append(buffer, size_t(n));
            }
        }
        return false;
    }

private:
    std::vector<int> fds_;
    std::string drip_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

const std::string kHeadersStart = "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";

TEST(EngineServer, ConnectionsThatHoldHalfSentRequestsLeaveRoomForQueries) {
    Options options;
    // Long enough that the held connections stay held for the whole test.
    options.timeouts = {{"httpHeaders", 120000}};
    ServedEngine served(options);
    SlowSenders held(served.port(), 16, kHeadersStart, "a");
    EXPECT_TRUE(served.queryAnswers());
}

TEST(EngineServer, ARequestThatIsNotCompleteInTimeIsClosed) {
    Options options;
    options.timeouts = {{"httpHeaders", 300}, {"httpBody", 300}};
    ServedEngine served(options);
    struct Case {
        const char* name;
        std::string start;
    } cases[] = {
        {"headers", kHeadersStart},
        {"body", std::string("POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer ") + kToken +
                     "\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n{\"query\": \""},
    };
    for (const Case& c : cases) {
        SlowSenders slow(served.port(), 1, c.start, " ");
        std::string reply;
        EXPECT_TRUE(slow.firstClosedByServer(reply)) << c.name;
    }
    EXPECT_TRUE(served.queryAnswers());
}

TEST(EngineServer, ARequestWithoutTheTokenIsRefusedBeforeItsBody) {
    ServedEngine served;
    for (const char* authorization : {"Authorization: Bearer wrong\r\n", ""}) {
        SlowSenders unauthorized(served.port(), 1,
                                 std::string("POST / HTTP/1.1\r\nHost: 127.0.0.1\r\n") + authorization +
                                     "Content-Type: application/json\r\nContent-Length: 100000\r\n\r\n",
                                 "");
        std::string reply;
        EXPECT_TRUE(unauthorized.firstClosedByServer(reply)) << authorization;
        EXPECT_EQ(reply.substr(0, 12), "HTTP/1.1 401") << authorization << reply;
    }
}

// One reply read off a raw connection: its status, or 0 when the connection ended first.
int readReply(int fd, std::string& pending) {
    for (;;) {
        const std::size_t end = pending.find("\r\n\r\n");
        if (end != std::string::npos) {
            const std::size_t at = pending.find("Content-Length: ");
            const std::size_t length = at < end ? std::stoul(pending.substr(at + 16)) : 0;
            if (pending.size() >= end + 4 + length) {
                const int status = std::atoi(pending.c_str() + 9);
                pending.erase(0, end + 4 + length);
                return status;
            }
        }
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20000) <= 0) return 0;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return 0;
        pending.append(buffer, std::size_t(n));
    }
}

TEST(EngineServer, AKeptAliveConnectionServesManyRequests) {
    ServedEngine served;
    const int fd = connectTo(served.port());
    const std::string body = R"({"query": "query {findManyUser {id}}", "variables": {}})";
    const std::string request = std::string("POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer ") + kToken +
                                "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                                "\r\n\r\n" + body;
    std::string pending;
    int answered = 0;
    for (int i = 0; i < 50; ++i) {
        if (!sendText(fd, request) || readReply(fd, pending) != 200) break;
        ++answered;
    }
    ::close(fd);
    EXPECT_EQ(answered, 50);
}

// A fleet's connect writes every printer's row side by side: the connections that come at once are
// all held until the engine takes them.
TEST(EngineServer, ListensWithABacklogThatHoldsAFleetsConnect) {
    ServedEngine served;
    EXPECT_GE(molv::test::listenBacklog(served.port()), 1000);
}

// A second engine on a port that one listens on fails to bind, rather than sharing the port and
// answering some of the first one's clients with a refusal of their token.
TEST(EngineServer, APortThatAnotherServerListensOnIsNotShared) {
    ServedEngine served;
    std::unique_ptr<TestEngine> other = TestEngine::sqlite();
    EngineServer second(other->worker(), "another-token", {});
    EXPECT_EQ(second.bind("127.0.0.1", served.port()), -1);
    EXPECT_TRUE(served.queryAnswers());
}

} // namespace
} // namespace molv::query_engine
