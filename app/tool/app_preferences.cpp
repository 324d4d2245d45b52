#include "app/tool/app_preferences.h"

#include "platform/engine/settings.h"
#include "platform/os/data_protection.h"

#include <QSettings>

namespace molv {

void AppPreferences::init() {
    (void)preferences();
}

// Asked of the engine every time, never kept: a test that points the preferences at another file
// drops the engine's store, and a kept reference would outlive it.
QSettings& AppPreferences::prefs() {
    return preferences();
}

std::optional<QString> AppPreferences::getHeadPortrait() {
    const QVariant v = prefs().value(kHeadPortrait);
    if (!v.isValid()) return std::nullopt;
    return v.toString();
}

void AppPreferences::setHeadPortrait(const QString& path) {
    prefs().setValue(kHeadPortrait, path);
    prefs().sync();
}

void AppPreferences::setProtectedPassword(const QString& password) {
    const QByteArray clear = password.toUtf8();
    const auto sealed = os::protectData(std::string_view(clear.constData(), static_cast<size_t>(clear.size())));
    if (!sealed) {
        // Without protection nothing is remembered: the clear text is never stored.
        removePassword();
        return;
    }
    prefs().setValue(kPassword, QString::fromLatin1(QByteArray::fromStdString(*sealed).toBase64()));
    prefs().sync();
}

std::optional<QString> AppPreferences::protectedPassword() {
    const QVariant v = prefs().value(kPassword);
    if (!v.isValid()) return std::nullopt;
    const QByteArray sealed = QByteArray::fromBase64(v.toString().toLatin1());
    const auto clear = os::unprotectData(std::string_view(sealed.constData(), static_cast<size_t>(sealed.size())));
    if (!clear) return std::nullopt;
    return QString::fromStdString(*clear);
}

void AppPreferences::removePassword() {
    // A sync rewrites the file: not for a key that is not there.
    if (!prefs().contains(kPassword)) return;
    prefs().remove(kPassword);
    prefs().sync();
}

} // namespace molv
