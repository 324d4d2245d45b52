// One connection of the HTTP side as httplib reads and writes it, with a deadline for what is read:
// a peer that sends a request slowly, a byte now and then, loses its connection when the deadline
// passes instead of holding a thread for as long as it likes. A reply is gathered and sent at once.
#pragma once
#include "platform/query_engine/http_library.h"

#include <chrono>
#include <string>

namespace molv::query_engine {

class RequestStream : public httplib::Stream {
public:
    using Clock = std::chrono::steady_clock;
    struct Endpoint {
        std::string ip;
        int port = -1; // not yet asked
    };

    RequestStream(socket_t sock, int writeTimeoutMs);

    // Everything read from now on must have arrived by then.
    void setDeadline(Clock::time_point deadline) { deadline_ = deadline; }
    // True when bytes are there to be read (or the peer has closed) before the time.
    bool waitReadable(Clock::time_point until) const;
    // Sends what was written since the last flush; false when the peer did not take it in time.
    bool flush();

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return sock_; }

private:
    // httplib reads request lines a byte at a time; they come from here.
    static constexpr size_t kBufferSize = 4096;
    // A reply larger than this goes out in parts.
    static constexpr size_t kMaxPending = 64 * 1024;

    socket_t sock_;
    int writeTimeoutMs_;
    Clock::time_point deadline_ = Clock::time_point::max();
    char buffer_[kBufferSize];
    size_t bufferStart_ = 0;
    size_t bufferEnd_ = 0;
    std::string pending_;
    bool failed_ = false;
    // The addresses do not change for the connection's life; httplib asks for them every request.
    mutable Endpoint remote_, local_;
};

// Ends both directions of the connection and releases the socket.
void closeConnection(socket_t sock);

} // namespace molv::query_engine
