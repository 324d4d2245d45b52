/*
 * Carries statuses to a single listener. status() stores it and queues a first unauthenticated
 * delivery, logOut() queues another, and both end in deliver(), which looks at the listener only
 * when it runs. A status still queued at cancel() or dispose() is therefore dropped.
 */
#include "app/authentication/authentication_repository.h"

#include <QMetaObject>

namespace molv {

QString toString(AuthenticationStatus status) {
    return status == AuthenticationStatus::authenticated ? QStringLiteral("AuthenticationStatus.authenticated")
                                                         : QStringLiteral("AuthenticationStatus.unauthenticated");
}

bool AuthenticationRepository::status(Listener listener) {
    if (subscribed_ || closed_ || !listener) return false;
    subscribed_ = true;
    listener_ = std::move(listener);
    QMetaObject::invokeMethod(
        this, [this] { deliver(AuthenticationStatus::unauthenticated); }, Qt::QueuedConnection);
    return true;
}

void AuthenticationRepository::cancel() {
    // subscribed_ stays true, so status() refuses a new listener even after a cancel.
    listener_ = nullptr;
}

void AuthenticationRepository::logOut() {
    if (closed_) return;
    QMetaObject::invokeMethod(
        this, [this] { deliver(AuthenticationStatus::unauthenticated); }, Qt::QueuedConnection);
}

void AuthenticationRepository::dispose() {
    closed_ = true;
    listener_ = nullptr;
}

void AuthenticationRepository::deliver(AuthenticationStatus status) {
    if (listener_) listener_(status);
}

} // namespace molv
