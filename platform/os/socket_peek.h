// Whether an idle connected socket can still carry a request: a kept-alive connection that the
// peer has closed reads as end-of-file before the event loop has noticed it.
#pragma once
#include <cstdint>

namespace molv::os {

enum class IdleSocket {
    Open, // nothing to read: the peer still holds the connection
    Closed, // the peer closed or reset it
    Unexpected, // bytes arrived that nobody asked for
};

// Looks at a non-blocking socket without taking anything from it.
IdleSocket peekIdleSocket(std::intptr_t descriptor);

} // namespace molv::os
