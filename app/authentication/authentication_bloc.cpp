/*
 * Turns repository statuses into authentication states. The constructor registers the event
 * handlers before it subscribes, and each status comes in as an event through add():
 * unauthenticated becomes a state at once, authenticated only after the delay. A logout event goes
 * the other way, to the repository, whose unauthenticated status then returns along the same path.
 */
#include "app/authentication/authentication_bloc.h"

#include "platform/engine/settings.h"
#include "platform/engine/steady_timer.h"

namespace molv {

int AuthenticationBloc::authenticatedDelayMs() {
    return Settings::instance().timeoutMs(QStringLiteral("authenticatedDelay"), 1000);
}

AuthenticationBloc::AuthenticationBloc(AuthenticationRepository* repository, QObject* parent)
    : Bloc<AuthenticationState>(AuthenticationState{}, parent), repository_(repository) {
    on<AuthenticationStatusChangeEvent>([this](const AuthenticationStatusChangeEvent& e) {
        if (e.status == AuthenticationStatus::unauthenticated) {
            emitState(AuthenticationState{AuthenticationStatus::unauthenticated, QString()});
            return;
        }
        afterAtLeast(authenticatedDelayMs(), this, [this] {
            emitState(AuthenticationState{AuthenticationStatus::authenticated, QStringLiteral("name")});
        });
    });
    on<AuthenticationLogoutEvent>([this](const AuthenticationLogoutEvent&) {
        if (repository_) repository_->logOut();
    });
    if (repository_)
        repository_->status([this](AuthenticationStatus status) { add(AuthenticationStatusChangeEvent{status}); });
}

AuthenticationBloc::~AuthenticationBloc() {
    // The listener captures this, so it must be dropped here. A repository destroyed earlier reads
    // as null through the QPointer.
    if (repository_) repository_->cancel();
}

void AuthenticationBloc::close() {
    if (!repository_) return;
    repository_->cancel();
    repository_->dispose();
}

} // namespace molv
