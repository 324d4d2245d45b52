#include "app/authentication/current_user.h"

namespace molv {

namespace {
std::optional<User>& current() {
    static std::optional<User> row;
    return row;
}
} // namespace

bool CurrentUser::isLoggedIn() {
    return current().has_value();
}

std::optional<QString> CurrentUser::userName() {
    if (!current()) return std::nullopt;
    return current()->userName;
}

const std::optional<User>& CurrentUser::row() {
    return current();
}

void CurrentUser::set(const User& row) {
    current() = row;
}

void CurrentUser::set(const QString& userName) {
    User row;
    row.userName = userName;
    current() = row;
}

void CurrentUser::clearForTests() {
    current().reset();
}

} // namespace molv
