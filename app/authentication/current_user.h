// The logged-in user (`currentUser`): empty until the first successful login, replaced by every
// later one, not cleared when the login page is shown again. For now it holds what the operation log
// needs, the user's name; the login completes it with the user's whole row. UI thread only.
#pragma once
#include <QString>
#include <optional>

namespace molv {

class CurrentUser {
public:
    static bool isLoggedIn();
    // The logged-in user's name, or nothing before the first login.
    static std::optional<QString> userName();
    static void set(const QString& userName);
    // Back to "nobody logged in" (tests).
    static void clearForTests();
};

} // namespace molv
