// Socket options for a listening socket that no other program can share. The HTTP library's own
// options set SO_REUSEPORT, with which a second server bound to the same port succeeds and the
// kernel hands each new connection to either of them: a client would then talk to a stranger.
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace molv::os {

template <typename Socket>
inline void exclusivePortOptions(Socket sock) {
    int yes = 1;
#ifdef _WIN32
    setsockopt(sock, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes), sizeof yes);
#else
    // A port left in TIME_WAIT by an earlier run is taken again at once; one still listened on is not.
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
#endif
}

} // namespace molv::os
