// The accept backlog of a server listening in this process on a loopback port, as the kernel keeps
// it: how many connections that arrive at once it holds before it drops their handshakes.
#pragma once
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cstdlib>

namespace molv::test {

// -1 when no socket of this process listens on the port.
inline int listenBacklog(int port) {
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds) return -1;
    int backlog = -1;
    while (const dirent* entry = ::readdir(fds)) {
        const int fd = std::atoi(entry->d_name);
        if (fd <= 2) continue;
        int listening = 0;
        socklen_t size = sizeof listening;
        if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || !listening) continue;
        sockaddr_in address{};
        size = sizeof address;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0 || address.sin_family != AF_INET ||
            ntohs(address.sin_port) != port)
            continue;
        tcp_info info{};
        size = sizeof info;
        // For a listening socket the kernel reports its backlog's limit in this field.
        if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) == 0) backlog = int(info.tcpi_sacked);
        break;
    }
    ::closedir(fds);
    return backlog;
}

} // namespace molv::test
