// The authentication status channel of the root: one listener, which first hears
// `unauthenticated` and then every status added to the channel.
#pragma once
#include <QObject>
#include <QString>
#include <functional>

namespace molv {

enum class AuthenticationStatus { authenticated = 0, unauthenticated = 1 };

// "AuthenticationStatus." followed by the value's name.
QString toString(AuthenticationStatus status);

class AuthenticationRepository : public QObject {
    Q_OBJECT
public:
    using Listener = std::function<void(AuthenticationStatus)>;
    using QObject::QObject;

    // Subscribes the one listener; the first status (`unauthenticated`) arrives from the event loop.
    // A second subscription, or one after dispose(), is refused with false.
    bool status(Listener listener);
    // Ends the subscription; nothing more is delivered.
    void cancel();
    void logOut();
    // Closes the channel: later statuses are dropped.
    void dispose();

    bool isClosed() const { return closed_; }
    bool hasListener() const { return static_cast<bool>(listener_); }

private:
    void deliver(AuthenticationStatus status);

    Listener listener_;
    bool subscribed_ = false;
    bool closed_ = false;
};

} // namespace molv
