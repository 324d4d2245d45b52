// The logged-in user (`currentUser`): empty until the first successful login, replaced by every
// later one, not cleared when the login page is shown again. UI thread only.
#pragma once
#include "app/src/generated/prisma/prisma_models.h"

#include <QString>
#include <optional>

namespace molv {

class CurrentUser {
public:
    static bool isLoggedIn();
    // The logged-in user's name, or nothing before the first login.
    static std::optional<QString> userName();
    // The logged-in user's whole row, or nothing before the first login.
    static const std::optional<User>& row();
    static void set(const User& row);
    // A row that holds only the name (the operation log's tests).
    static void set(const QString& userName);
    // Back to "nobody logged in" (tests).
    static void clearForTests();
};

// The logged-in user's row.
inline const std::optional<User>& currentUser() { return CurrentUser::row(); }

} // namespace molv
