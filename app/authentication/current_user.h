// The logged-in user (`currentUser`): empty until the first successful login, replaced by every
// later one, not cleared when the login page is shown again. It holds the user's name and, once the
// login or a dialog hands it over, the user's whole row, whose rights the actions check. UI thread only.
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
    // The logged-in user's whole row, or nothing when none was handed over.
    static const std::optional<User>& row();
    // The logged-in user's row (also sets the name).
    static void set(const User& row);
    // A name without its row: the row is forgotten, so no right is granted from an older one (a
    // default row would read as a super administrator).
    static void set(const QString& userName);
    // Back to "nobody logged in" (tests).
    static void clearForTests();
};

// The logged-in user's row.
inline const std::optional<User>& currentUser() {
    return CurrentUser::row();
}

} // namespace molv
