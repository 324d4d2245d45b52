#include "app/authentication/current_user.h"

namespace molv {

namespace {
std::optional<QString>& current() {
    static std::optional<QString> name;
    return name;
}
} // namespace

bool CurrentUser::isLoggedIn() {
    return current().has_value();
}

std::optional<QString> CurrentUser::userName() {
    return current();
}

void CurrentUser::set(const QString& userName) {
    current() = userName;
}

void CurrentUser::clearForTests() {
    current().reset();
}

} // namespace molv
