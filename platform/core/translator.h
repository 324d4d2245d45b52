// Localisation: per-key look-up in the current locale, fallback to English and then to the key,
// switching at run time. Reads are safe from any thread (the status-check worker translates too).
#pragma once
#include "platform/core/export.h"

#include <QHash>
#include <QObject>
#include <QReadWriteLock>
#include <QStringList>
#include <QVariantMap>

namespace molv {

class MOLV_CORE_EXPORT Translator : public QObject {
    Q_OBJECT
public:
    static Translator& instance();

    // The seven locales as language_COUNTRY, English first.
    static const QStringList& supportedLocales();
    static bool isSupported(const QString& locale);

    // The folder that holds <lang>-<COUNTRY>.json; loads English and the current locale from it.
    void setLanguageDir(const QString& dir);
    // Switches to a supported locale (language_COUNTRY or language-COUNTRY) and saves it under
    // "locale" in the preferences; an unknown locale is refused with false.
    bool setLocale(const QString& locale);
    // The same switch without saving it (the locale a start begins in).
    bool switchLocale(const QString& locale);
    QString locale() const;
    // The locale saved under "locale", or en_US when none is saved or it is not supported.
    static QString savedLocale();

    QString tr(const QString& key) const;
    // Replaces {name} placeholders by the named arguments.
    QString tr(const QString& key, const QVariantMap& namedArgs) const;
    bool has(const QString& key) const;

signals:
    void localeChanged(const QString& locale);

private:
    Translator() = default;
    QHash<QString, QString> loadFile(const QString& locale) const;
    bool change(const QString& locale, bool save);

    mutable QReadWriteLock lock_;
    QString dir_;
    QString locale_ = QStringLiteral("en_US");
    QHash<QString, QString> current_;
    QHash<QString, QString> english_;
};

// Shorthand for Translator::instance().tr(key).
MOLV_CORE_EXPORT QString tr(const QString& key);
MOLV_CORE_EXPORT QString tr(const QString& key, const QVariantMap& namedArgs);

} // namespace molv
