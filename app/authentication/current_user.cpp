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

void CurrentUser::set(const QString& userName) {
    current().name = userName;
    current().row.reset();
}

void CurrentUser::setUser(const User& row) {
    current().name = row.userName;
    current().row = row;
}

std::optional<User> CurrentUser::user() {
    return current().row;
}

void CurrentUser::clearForTests() {
    current() = Current{};
}

} // namespace molv
