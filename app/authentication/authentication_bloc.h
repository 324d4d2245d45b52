// The authentication component of the root: statuses from the repository become states that the
// root's listener turns into route changes.
#pragma once
#include "app/authentication/authentication_repository.h"
#include "platform/core/bloc.h"

#include <QPointer>

namespace molv {

struct AuthenticationState {
    AuthenticationStatus status = AuthenticationStatus::unauthenticated;
    QString user;
    bool operator==(const AuthenticationState&) const = default;
};

struct AuthenticationStatusChangeEvent {
    AuthenticationStatus status;
    bool operator==(const AuthenticationStatusChangeEvent&) const = default;
};

struct AuthenticationLogoutEvent {
    bool operator==(const AuthenticationLogoutEvent&) const = default;
};

class AuthenticationBloc : public Bloc<AuthenticationState> {
    Q_OBJECT
public:
    // The delay before an authenticated state goes out: setting "authenticatedDelay", 1000 ms.
    static int authenticatedDelayMs();

    explicit AuthenticationBloc(AuthenticationRepository* repository, QObject* parent = nullptr);
    ~AuthenticationBloc() override;

    // Ends the subscription and disposes the repository.
    void close();

private:
    QPointer<AuthenticationRepository> repository_;
};

} // namespace molv
