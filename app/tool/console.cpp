#include "app/tool/console.h"

#include <cstdio>
#include <mutex>
#if defined(__GLIBC__)
#include <stdio_ext.h>
#endif

namespace molv::console {
namespace {

// A line-buffered stream (a terminal) writes each line at its line end already; a pipe or a file
// would hold lines until its buffer fills, so there each line is pushed out at once.
bool lineBuffered() {
#if defined(__GLIBC__)
    return __flbf(stdout) != 0;
#else
    return false;
#endif
}

} // namespace

void print(const QString& line) {
    static std::mutex mutex;
    QByteArray bytes = line.toUtf8();
    bytes += '\n';
    std::lock_guard lock(mutex);
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    if (!lineBuffered()) std::fflush(stdout);
}

} // namespace molv::console
