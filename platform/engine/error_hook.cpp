/*
 * Keeps two process-wide handlers, one for event errors and one for the rest, behind a single
 * mutex. reportError turns the exception into text, picks the fitting handler and calls it, or
 * writes to stderr when none is set.
 */
#include "platform/engine/error_hook.h"

#include <QMutex>
#include <cstdio>

namespace molv {
namespace {
QMutex hookMutex;
ErrorHandler& handler() {
    static ErrorHandler h;
    return h;
}
ErrorHandler& eventHandler() {
    static ErrorHandler h;
    return h;
}
} // namespace

void setErrorHandler(ErrorHandler h) {
    QMutexLocker lock(&hookMutex);
    handler() = std::move(h);
}

void setEventErrorHandler(ErrorHandler h) {
    QMutexLocker lock(&hookMutex);
    eventHandler() = std::move(h);
}

QString describeError(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (const QString& s) {
        return s;
    } catch (...) {
        return QStringLiteral("unknown error");
    }
    return {};
}

void reportError(std::exception_ptr error, ErrorSource source) noexcept {
    try {
        const QString text = describeError(error);
        // The handler is copied under the lock and called after its release. The mutex is not
        // recursive, so a handler that itself sets a handler or reports another error would
        // otherwise deadlock.
        ErrorHandler h;
        {
            QMutexLocker lock(&hookMutex);
            h = source == ErrorSource::event && eventHandler() ? eventHandler() : handler();
        }
        if (h)
            h(text);
        else
            std::fprintf(stderr, "uncaught error: %s\n", text.toUtf8().constData());
    } catch (...) {
        std::fputs("uncaught error while reporting an error\n", stderr);
    }
}

} // namespace molv
