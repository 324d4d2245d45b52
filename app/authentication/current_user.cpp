/*
 * Keeps the login in one function-local static that the methods reach through current(). Both
 * set() overloads update name and row together, so a row never stays behind under another user's
 * name.
 */
#include "app/authentication/current_user.h"

namespace molv {

namespace {
struct Current {
    std::optional<QString> name;
    std::optional<User> row;
};
Current& current() {
    static Current state;
    return state;
}
} // namespace

bool CurrentUser::isLoggedIn() {
    return current().name.has_value();
}

std::optional<QString> CurrentUser::userName() {
    return current().name;
}

const std::optional<User>& CurrentUser::row() {
    // This refers to the live slot: a later set() changes what a held reference shows.
    return current().row;
}

void CurrentUser::set(const User& row) {
    current().name = row.userName;
    current().row = row;
}

void CurrentUser::set(const QString& userName) {
    current().name = userName;
    current().row.reset();
}

void CurrentUser::clearForTests() {
    current() = Current{};
}

} // namespace molv
