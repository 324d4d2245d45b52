// A loopback TCP relay in front of a server, for the engine tests: it can stop passing bytes while
// keeping its connections open (a stalled server), cut every connection it carries (a server that
// drops its clients) and refuse new ones (a server that is gone).
#pragma once
#include "tests/support/loopback_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace molv::test {

// One background thread runs loop() and is the sole user of pairs_ until the destructor has joined
// it, so the list needs no lock. Callers steer that thread through the atomic flags, which it
// reads between rounds; a change therefore takes effect with a short delay, not at once.
class TcpProxy {
public:
    // The host must be an IPv4 address in digits, since inet_pton looks up no names. The thread
    // starts last because loop() uses target_ and listener_, which must be set by then.
    TcpProxy(const std::string& host, int port) {
        target_.sin_family = AF_INET;
        target_.sin_port = htons(std::uint16_t(port));
        inet_pton(AF_INET, host.c_str(), &target_.sin_addr);
        const LoopbackListener listener = listenOnLoopback(16);
        listener_ = listener.fd;
        port_ = listener.port;
        thread_ = std::thread([this] { loop(); });
    }
    ~TcpProxy() {
        // The join comes before the closing, so the loop can no longer poll or read a descriptor
        // that is being closed here.
        stopping_ = true;
        thread_.join();
        for (auto& [a, b] : pairs_) closePair(a, b);
        ::close(listener_);
    }

    int port() const { return port_; }
    void freeze(bool on) { frozen_ = on; }
    void refuseNew(bool on) { refusing_ = on; }
    // Returns once every connection that the relay carried is closed.
    void cutAll() {
        // The relay thread clears the flag only after it has closed the pairs and emptied the
        // list, so waiting for false is waiting for the work to be done.
        cutRequested_ = true;
        while (cutRequested_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

private:
    static void closePair(int a, int b) {
        ::shutdown(a, SHUT_RDWR);
        ::shutdown(b, SHUT_RDWR);
        ::close(a);
        ::close(b);
    }

    void accept() {
        int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0) return;
        // Refusing still accepts the client and then closes it: the peer sees its connection end
        // at once, not a failed connect.
        int upstream = refusing_ ? -1 : ::socket(AF_INET, SOCK_STREAM, 0);
        if (upstream < 0 || ::connect(upstream, reinterpret_cast<sockaddr*>(&target_), sizeof target_) != 0) {
            if (upstream >= 0) ::close(upstream);
            ::close(client);
            return;
        }
        pairs_.emplace_back(client, upstream);
    }

    // False when either side has ended.
    static bool pass(int from, int to) {
        char buffer[16384];
        ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        for (ssize_t sent = 0; sent < n;) {
            // send may take fewer bytes than offered: of 16384 with 10000 taken, the next turn
            // sends the other 6384. MSG_NOSIGNAL turns a vanished receiver into an error result,
            // where SIGPIPE would end the test program.
            ssize_t k = ::send(to, buffer + sent, size_t(n - sent), MSG_NOSIGNAL);
            if (k <= 0) return false;
            sent += k;
        }
        return true;
    }

    void loop() {
        while (!stopping_) {
            if (cutRequested_) {
                for (auto& [a, b] : pairs_) closePair(a, b);
                pairs_.clear();
                cutRequested_ = false;
            }
            // Slot 0 is the listener and pair k sits in slots 2k+1 and 2k+2. While frozen the
            // pairs are left out, so their bytes wait unread in open sockets, yet new clients are
            // still accepted.
            std::vector<pollfd> fds{{listener_, POLLIN, 0}};
            if (!frozen_)
                for (auto& [a, b] : pairs_) {
                    fds.push_back({a, POLLIN, 0});
                    fds.push_back({b, POLLIN, 0});
                }
            if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
            // Accepting appends to pairs_, so the indexes of the pairs already polled stay right.
            if (fds[0].revents & POLLIN) accept();
            std::vector<std::pair<int, int>> kept;
            for (std::size_t i = 0; i + 1 < fds.size(); i += 2) {
                auto [a, b] = pairs_[i / 2];
                bool alive = true;
                if (fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR)) alive = pass(a, b);
                if (alive && fds[i + 2].revents & (POLLIN | POLLHUP | POLLERR)) alive = pass(b, a);
                if (alive)
                    kept.emplace_back(a, b);
                else
                    closePair(a, b);
            }
            // With the listener alone in fds no pair was looked at and kept is empty; moving it
            // over pairs_ would lose the open connections of a frozen relay.
            if (fds.size() > 1) {
                // Pairs accepted in this round were not polled yet.
                for (std::size_t i = (fds.size() - 1) / 2; i < pairs_.size(); ++i) kept.push_back(pairs_[i]);
                pairs_ = std::move(kept);
            }
        }
    }

    sockaddr_in target_{};
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false}, frozen_{false}, refusing_{false}, cutRequested_{false};
    std::vector<std::pair<int, int>> pairs_;
    std::thread thread_;
};

} // namespace molv::test
