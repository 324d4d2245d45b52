/*
 * Peeks at one byte without waiting and judges the connection by the result, leaving any byte
 * queued for the next reader.
 */
#include "platform/os/socket_peek.h"

#include <cerrno>
#include <sys/socket.h>

namespace molv::os {

IdleSocket peekIdleSocket(std::intptr_t descriptor) {
    char byte = 0;
    const ssize_t n = ::recv(static_cast<int>(descriptor), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0) return IdleSocket::Unexpected;
    if (n == 0) return IdleSocket::Closed;
    // An interrupted peek proves nothing about the peer, so it counts as open.
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? IdleSocket::Open : IdleSocket::Closed;
}

} // namespace molv::os
