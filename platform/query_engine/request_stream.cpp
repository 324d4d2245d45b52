/*
 * Carries an HTTP connection over a socket with its own time limits and a buffer in each
 * direction. Reads are served from a buffer that is refilled when empty, within deadline_. Writes
 * collect in pending_ and go out on flush, on the next read or once they pass kMaxPending. After a
 * failed send, failed_ stays set and later writes are refused.
 */
#include "platform/query_engine/request_stream.h"

#include <algorithm>
#include <cstring>

#ifndef _WIN32
#include <poll.h>

#include <cerrno>
#endif

namespace molv::query_engine {

namespace {

// httplib.h brings either system's socket API and helpers for most calls; these are the rest.
#ifdef _WIN32
int pollOne(pollfd& p, int timeoutMs) {
    return ::WSAPoll(&p, 1, timeoutMs);
}
bool interrupted() {
    return ::WSAGetLastError() == WSAEINTR;
}
bool wouldBlock() {
    return ::WSAGetLastError() == WSAEWOULDBLOCK;
}
constexpr int kShutBoth = SD_BOTH;
constexpr int kSendFlags = 0;
// Windows has no per-call non-blocking flag: every read and write waits for readiness first.
constexpr int kTryFlags = -1;
#else
int pollOne(pollfd& p, int timeoutMs) {
    return ::poll(&p, 1, timeoutMs);
}
bool interrupted() {
    return errno == EINTR;
}
bool wouldBlock() {
    return errno == EAGAIN || errno == EWOULDBLOCK;
}
constexpr int kShutBoth = SHUT_RDWR;
// A peer that has gone ends the write with an error instead of the engine with SIGPIPE.
constexpr int kSendFlags = MSG_NOSIGNAL;
// Reads and writes are tried at once and wait only when the socket is not ready.
constexpr int kTryFlags = MSG_DONTWAIT;
#endif

// Works out the time left on every round, so an interrupted poll or the 60-second cap per poll
// does not stretch the wait. A deadline that has passed gives false without polling.
bool waitFor(socket_t sock, short events, RequestStream::Clock::time_point until) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - RequestStream::Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{sock, events, 0};
        const int ready = pollOne(p, int(std::min<long long>(left, 1000 * 60)));
        // Poll also reports a closed or broken socket as ready; the read or send that follows then
        // finds the error.
        if (ready > 0) return true;
        if (ready < 0 && !interrupted()) return false;
    }
}

void addressOf(const sockaddr_storage& address, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& a = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
        port = ntohs(a.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& a = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &a.sin6_addr, text, sizeof text);
        port = ntohs(a.sin6_port);
    }
    ip = text;
}

// One end of the connection, as getpeername or getsockname tells it.
template <typename Query>
RequestStream::Endpoint endpoint(socket_t sock, Query query) {
    // If the query fails, the end keeps an empty address and port 0. As 0 is not negative, the
    // getters below do not ask again.
    RequestStream::Endpoint end{std::string(), 0};
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (query(sock, reinterpret_cast<sockaddr*>(&address), &length) == 0) addressOf(address, end.ip, end.port);
    return end;
}

} // namespace

RequestStream::RequestStream(socket_t sock, int writeTimeoutMs) : sock_(sock), writeTimeoutMs_(writeTimeoutMs) {}

// Bytes already in the buffer count as readable: poll sees only what the system still holds and
// could wait for data that has arrived.
bool RequestStream::waitReadable(Clock::time_point until) const {
    return bufferStart_ < bufferEnd_ || waitFor(sock_, POLLIN, until);
}

bool RequestStream::is_readable() const {
    return waitReadable(deadline_);
}

bool RequestStream::is_writable() const {
    return waitFor(sock_, POLLOUT, Clock::now() + std::chrono::milliseconds(writeTimeoutMs_));
}

ssize_t RequestStream::read(char* ptr, size_t size) {
    // A reply that the peer waits for before it sends on ("100 Continue") must be out first.
    if (!pending_.empty() && !flush()) return -1;
    if (bufferStart_ == bufferEnd_) {
        ssize_t n = -1;
        if (kTryFlags >= 0) n = httplib::detail::read_socket(sock_, buffer_, kBufferSize, kTryFlags);
        // Waits when the first try found nothing, or when no try was made because the platform has
        // no such flag. Other errors skip the wait and are returned below.
        if (n < 0 && (kTryFlags < 0 || wouldBlock())) {
            if (!waitFor(sock_, POLLIN, deadline_)) return -1;
            n = httplib::detail::read_socket(sock_, buffer_, kBufferSize, 0);
        }
        if (n <= 0) return n;
        bufferStart_ = 0;
        bufferEnd_ = size_t(n);
    }
    // Hands out at most what is buffered: if 1000 bytes came in and 300 are asked for, the other
    // 700 serve the next calls without touching the socket.
    const size_t n = std::min(size, bufferEnd_ - bufferStart_);
    std::memcpy(ptr, buffer_ + bufferStart_, n);
    bufferStart_ += n;
    return ssize_t(n);
}

// The returned size means queued, not sent. A send error shows up only in a later flush, read or
// write, so a finished reply needs a flush.
ssize_t RequestStream::write(const char* ptr, size_t size) {
    if (failed_) return -1;
    pending_.append(ptr, size);
    if (pending_.size() > kMaxPending && !flush()) return -1;
    return ssize_t(size);
}

bool RequestStream::flush() {
    // One deadline covers the whole queue, so a peer that takes a few bytes at a time cannot renew
    // it.
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(writeTimeoutMs_);
    size_t sent = 0;
    while (!failed_ && sent < pending_.size()) {
        ssize_t n = -1;
        if (kTryFlags >= 0)
            n = httplib::detail::send_socket(sock_, pending_.data() + sent, pending_.size() - sent,
                                             kSendFlags | kTryFlags);
        if (n < 0 && (kTryFlags < 0 || wouldBlock())) {
            if (!waitFor(sock_, POLLOUT, until)) {
                failed_ = true;
                break;
            }
            n = httplib::detail::send_socket(sock_, pending_.data() + sent, pending_.size() - sent, kSendFlags);
        }
        if (n <= 0) {
            failed_ = true;
            break;
        }
        sent += size_t(n);
    }
    // Emptied after a failure too: part of the data may have gone out, so sending it again could
    // repeat bytes.
    pending_.clear();
    return !failed_;
}

void RequestStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    if (remote_.port < 0) remote_ = endpoint(sock_, ::getpeername);
    ip = remote_.ip;
    port = remote_.port;
}

void RequestStream::get_local_ip_and_port(std::string& ip, int& port) const {
    if (local_.port < 0) local_ = endpoint(sock_, ::getsockname);
    ip = local_.ip;
    port = local_.port;
}

// The shutdown ends both directions of the connection before the handle is released; the socket
// must not be used afterwards.
void closeConnection(socket_t sock) {
    ::shutdown(sock, kShutBoth);
    httplib::detail::close_socket(sock);
}

} // namespace molv::query_engine
