// What the login form knows: its inputs, the two display flags and its status; and the events that
// change it.
#pragma once
#include "app/login/login_inputs.h"

#include <functional>
#include <optional>

namespace molv {

// A value the component replaces as a whole; the form keeps a copy of the last one drawn to find
// what changed.
struct LoginState {
    Username username = Username::pure();
    Password password = Password::pure();
    // The data source is never pure, so every edit yields valid or invalid.
    Sqlite sqlite = Sqlite::dirty(DatabaseConfig{});
    FormStatus status = FormStatus::pure;
    bool obscurePassword = true;
    bool rememberPassword = false;

    // Returns a new state and leaves this one untouched; an argument left out keeps its present
    // value. To change the status alone, pass std::nullopt for the three inputs before it.
    LoginState copyWith(const std::optional<Username>& username = std::nullopt,
                        const std::optional<Password>& password = std::nullopt,
                        const std::optional<Sqlite>& sqlite = std::nullopt,
                        std::optional<FormStatus> status = std::nullopt,
                        std::optional<bool> obscurePassword = std::nullopt,
                        std::optional<bool> rememberPassword = std::nullopt) const {
        // Initialised by position, so the order must match the fields above. Swapping the last two
        // would still compile, since both are bool.
        return LoginState{username.value_or(this->username),
                          password.value_or(this->password),
                          sqlite.value_or(this->sqlite),
                          status.value_or(this->status),
                          obscurePassword.value_or(this->obscurePassword),
                          rememberPassword.value_or(this->rememberPassword)};
    }
    bool operator==(const LoginState&) const = default;
};

struct LoginUsernameChangeEvent {
    QString username;
    bool operator==(const LoginUsernameChangeEvent&) const = default;
};

struct LoginPasswordChangeEvent {
    QString password;
    bool operator==(const LoginPasswordChangeEvent&) const = default;
};

// Only the parts given change.
struct SqliteChangeEvent {
    std::optional<QString> userName;
    std::optional<QString> password;
    std::optional<QString> dataBaseUrl;
    // No value means keep the present source, which differs from false: false selects the server.
    std::optional<bool> isSqlite;
    bool operator==(const SqliteChangeEvent&) const = default;
};

// Carries the value to set, not a request to toggle; the sender works out the opposite. The
// remember event works the same way.
struct LoginObscurePasswordChangeEvent {
    bool obscurePassword;
    bool operator==(const LoginObscurePasswordChangeEvent&) const = default;
};

struct LoginRememberPasswordChangeEvent {
    bool rememberPassword;
    bool operator==(const LoginRememberPasswordChangeEvent&) const = default;
};

// Has no equality, unlike the other events, because two std::function objects cannot be compared.
struct LoginSubmitEvent {
    std::function<void()> onSuccess;
    std::function<void()> onFailure;
};

} // namespace molv
