/*
 * Reads stored login values and fills the gaps: a missing user name becomes "admin", a missing
 * password the initial one from the settings, and other keys answer nothing.
 */
#include "app/tool/shared_prefernces.h"

#include "app/tool/app_preferences.h"
#include "app/tool/log_utils.h"
#include "platform/engine/settings.h"

#include <QSettings>

namespace molv::shared_prefernces {

std::optional<QString> getString(const QString& key) {
    std::optional<QString> value;
    // The password has a branch of its own, so that the log line in the other one never sees it.
    if (key == AppPreferences::kPassword) {
        value = AppPreferences::protectedPassword();
    } else {
        const QVariant v = AppPreferences::prefs().value(key);
        if (v.isValid()) value = v.toString();
        LogUtils::d(QStringLiteral("ceshiinfo") + value.value_or(QStringLiteral("null")));
    }
    // A stored empty user name is still a value and keeps "admin" out.
    if (value) return value;
    if (key == AppPreferences::kUserName) return QStringLiteral("admin");
    if (key == AppPreferences::kPassword) return Settings::instance().initialAdminPassword();
    return std::nullopt;
}

std::optional<bool> getBool() {
    const QVariant v = AppPreferences::prefs().value(AppPreferences::kRememberPassword);
    std::optional<bool> value;
    // Nothing stored stays apart from a stored false.
    if (v.isValid()) value = v.toBool();
    LogUtils::d(QStringLiteral("ceshiinfo remeber ") +
                (value ? (*value ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("null")));
    return value;
}

} // namespace molv::shared_prefernces
