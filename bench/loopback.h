// Bare HTTP/1.1 on loopback for the benchmarks' references: a client on one blocking connection and
// a server that answers every request with the same bytes, with nothing between the socket and the
// bytes (no event loop, no parser beyond the framing).
#pragma once
#include "tests/support/loopback_listener.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace molv::bench {

inline int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// A request laid out as the console's keep-alive client writes it.
inline std::string requestBytes(const std::string& method, const std::string& path, int port,
                                const std::vector<std::pair<std::string, std::string>>& headers,
                                const std::string& body) {
    std::string bytes = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n";
    for (const auto& [name, value] : headers) bytes += name + ": " + value + "\r\n";
    if (!body.empty() || method != "GET") bytes += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return bytes + "\r\n" + body;
}

// Where one whole HTTP message ends in `text` (its head and a Content-Length body), or npos.
inline std::size_t messageEnd(const std::string& text) {
    const std::size_t head = text.find("\r\n\r\n");
    if (head == std::string::npos) return std::string::npos;
    std::size_t length = 0;
    for (const char* name : {"Content-Length: ", "content-length: "}) {
        const std::size_t at = text.find(name);
        if (at < head) length = std::strtoul(text.c_str() + at + 16, nullptr, 10);
    }
    return text.size() >= head + 4 + length ? head + 4 + length : std::string::npos;
}

inline int connectLoopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    ::close(fd);
    return -1;
}

// An HTTP/1.1 client on one connection, made again when the peer closes it (as a client must).
class RawConnection {
public:
    struct Reply {
        int status = 0; // 0 when nothing answered
        std::string bytes; // the whole reply, head and body
        std::string body;
    };

    explicit RawConnection(int port) : port_(port) {}
    ~RawConnection() { drop(); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    Reply exchange(const std::string& request) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (fd_ < 0 && (fd_ = connectLoopback(port_)) < 0) return {};
            if (::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
                Reply reply = readReply();
                if (reply.status) return reply;
            }
            drop(); // closed by the peer after its last reply: once more on a new connection
        }
        return {};
    }

private:
    void drop() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        pending_.clear();
    }
    Reply readReply() {
        for (;;) {
            const std::size_t end = messageEnd(pending_);
            if (end != std::string::npos) {
                Reply reply;
                reply.bytes = pending_.substr(0, end);
                pending_.erase(0, end);
                const std::size_t head = reply.bytes.find("\r\n\r\n");
                reply.body = reply.bytes.substr(head + 4);
                reply.status = std::atoi(reply.bytes.c_str() + 9);
                if (reply.bytes.substr(0, head).find("Connection: close") != std::string::npos) drop();
                return reply;
            }
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0) return {};
            char buffer[8192];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) return {};
            pending_.append(buffer, std::size_t(n));
        }
    }

    int port_;
    int fd_ = -1;
    std::string pending_;
};

// Answers each request with `reply`, one connection at a time, on a thread of its own.
class BareServer {
public:
    explicit BareServer(std::string reply) : reply_(std::move(reply)) {
        const test::LoopbackListener listener = test::listenOnLoopback(4);
        listener_ = listener.fd;
        port_ = listener.port;
        thread_ = std::thread([this] { serve(); });
    }
    ~BareServer() {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }
    BareServer(const BareServer&) = delete;
    BareServer& operator=(const BareServer&) = delete;

    int port() const { return port_; }

private:
    void serve() {
        while (!stopping_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) continue;
            int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            answer(fd);
            ::close(fd);
        }
    }
    void answer(int fd) {
        std::string pending;
        char buffer[8192];
        while (!stopping_) {
            const std::size_t end = messageEnd(pending);
            if (end != std::string::npos) {
                pending.erase(0, end);
                if (::send(fd, reply_.data(), reply_.size(), MSG_NOSIGNAL) != ssize_t(reply_.size())) return;
                continue;
            }
            pollfd p{fd, POLLIN, 0};
            const int ready = ::poll(&p, 1, 100);
            if (ready == 0) continue;
            const ssize_t n = ready > 0 ? ::recv(fd, buffer, sizeof buffer, 0) : -1;
            if (n <= 0) return;
            pending.append(buffer, std::size_t(n));
        }
    }

    std::string reply_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace molv::bench
