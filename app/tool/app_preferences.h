// The preferences store opened at start-up, and the keys the application keeps in it.
#pragma once
#include <QString>
#include <optional>

class QSettings;

namespace molv {

class AppPreferences {
public:
    static inline const QString kUserName = QStringLiteral("userName");
    static inline const QString kPassword = QStringLiteral("password");
    static inline const QString kRememberPassword = QStringLiteral("rememberPassword");
    static inline const QString kHeadPortrait = QStringLiteral("User_HeadPortrait");
    static inline const QString kLocale = QStringLiteral("locale");

    static void init();
    static QSettings& prefs();

    static std::optional<QString> getHeadPortrait();
    static void setHeadPortrait(const QString& path);

    // The remembered password is kept only in the OS's per-user protected form.
    static void setProtectedPassword(const QString& password);
    // The clear password, or nothing when none is stored or it cannot be unprotected.
    static std::optional<QString> protectedPassword();
    static void removePassword();
};

} // namespace molv
