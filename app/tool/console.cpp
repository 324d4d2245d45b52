#include "app/tool/console.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <cstdio>
#include <mutex>
#if defined(__GLIBC__)
#include <stdio_ext.h>
#endif

namespace molv::console {
namespace {

std::mutex mutex;
bool pending = false; // lines of the UI thread not yet pushed out (under the mutex)

// A line-buffered stream (a terminal) writes each line at its line end already; a pipe or a file
// would hold lines until its buffer fills.
bool lineBuffered() {
#if defined(__GLIBC__)
    return __flbf(stdout) != 0;
#else
    return false;
#endif
}

void flushPending() {
    std::lock_guard lock(mutex);
    if (!pending) return;
    pending = false;
    std::fflush(stdout);
}

// Lines of the UI thread are pushed out when its event loop is about to wait, so that the lines
// of one pass (an exchange logs several) leave in one write; lines of other threads at once.
bool deferOnUiThread() {
    auto* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return false;
    auto* dispatcher = QAbstractEventDispatcher::instance(app->thread());
    if (!dispatcher) return false;
    static QPointer<QAbstractEventDispatcher> hooked;
    if (hooked != dispatcher) {
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, flushPending);
        hooked = dispatcher;
        // The last lines of a run are pushed out by the normal end of the program (stdio).
    }
    return true;
}

} // namespace

void print(const QString& line) {
    QByteArray bytes = line.toUtf8();
    bytes += '\n';
    const bool defer = !lineBuffered() && deferOnUiThread();
    std::lock_guard lock(mutex);
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    if (lineBuffered()) return;
    if (defer)
        pending = true;
    else
        std::fflush(stdout);
}

} // namespace molv::console
