#include "platform/os/socket_peek.h"

#include <winsock2.h>

namespace molv::os {

IdleSocket peekIdleSocket(std::intptr_t descriptor) {
    // The socket is non-blocking already, so the peek returns at once.
    char byte = 0;
    const int n = ::recv(static_cast<SOCKET>(descriptor), &byte, 1, MSG_PEEK);
    if (n > 0) return IdleSocket::Unexpected;
    if (n == 0) return IdleSocket::Closed;
    return ::WSAGetLastError() == WSAEWOULDBLOCK ? IdleSocket::Open : IdleSocket::Closed;
}

} // namespace molv::os
