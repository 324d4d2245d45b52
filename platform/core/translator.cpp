/*
 * Looks up interface texts by key in two tables read from JSON files, one for the current locale
 * and one for English. setLanguageDir fills both tables, and a later locale change replaces only
 * the current one. lock_ guards the folder, the locale name and both tables, so a look-up sees
 * them before or after a switch, not halfway.
 */
#include "platform/core/translator.h"

#include "platform/engine/settings.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

namespace molv {

Translator& Translator::instance() {
    static Translator t;
    return t;
}

const QStringList& Translator::supportedLocales() {
    static const QStringList locales{"en_US", "zh_CN", "zh_HK", "pt_PT", "ru_RU", "ko_KR", "ja_JP"};
    return locales;
}

static QString normalise(QString locale) {
    return locale.replace(QLatin1Char('-'), QLatin1Char('_'));
}

bool Translator::isSupported(const QString& locale) {
    return supportedLocales().contains(normalise(locale));
}

// "pt_PT" is read from pt-PT.json. A file that cannot be opened or parsed gives an empty table, so
// look-ups fall through to English. It reads dir_ without locking, so the caller must hold lock_.
QHash<QString, QString> Translator::loadFile(const QString& locale) const {
    QHash<QString, QString> table;
    QFile file(QDir(dir_).absoluteFilePath(QString(locale).replace('_', '-') + ".json"));
    if (!file.open(QIODevice::ReadOnly)) return table;
    const QJsonObject obj = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = obj.begin(); it != obj.end(); ++it) table.insert(it.key(), it.value().toString());
    return table;
}

void Translator::setLanguageDir(const QString& dir) {
    QWriteLocker lock(&lock_);
    dir_ = dir;
    english_ = loadFile(QStringLiteral("en_US"));
    current_ = locale_ == QLatin1String("en_US") ? english_ : loadFile(locale_);
}

bool Translator::setLocale(const QString& requested) {
    return change(requested, true);
}

bool Translator::switchLocale(const QString& requested) {
    return change(requested, false);
}

bool Translator::change(const QString& requested, bool save) {
    const QString locale = normalise(requested);
    if (!isSupported(locale)) return false;
    {
        // The block ends the write lock before localeChanged goes out. lock_ is not recursive, so
        // a directly connected slot that calls tr() or locale() would otherwise deadlock.
        QWriteLocker lock(&lock_);
        locale_ = locale;
        current_ = locale == QLatin1String("en_US") ? english_ : loadFile(locale);
    }
    if (save) {
        preferences().setValue(QStringLiteral("locale"), locale);
        preferences().sync();
    }
    emit localeChanged(locale);
    return true;
}

QString Translator::locale() const {
    QReadLocker lock(&lock_);
    return locale_;
}

QString Translator::savedLocale() {
    const QString saved = preferences().value(QStringLiteral("locale")).toString();
    return isSupported(saved) ? normalise(saved) : QStringLiteral("en_US");
}

QString Translator::tr(const QString& key) const {
    QReadLocker lock(&lock_);
    if (auto it = current_.constFind(key); it != current_.constEnd()) return *it;
    if (auto it = english_.constFind(key); it != english_.constEnd()) return *it;
    return key;
}

// Takes no lock itself, because tr(key) does. Arguments are filled in key order, so a value
// containing a later placeholder has that one replaced too.
QString Translator::tr(const QString& key, const QVariantMap& namedArgs) const {
    QString text = tr(key);
    for (auto it = namedArgs.begin(); it != namedArgs.end(); ++it)
        text.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), it.value().toString());
    return text;
}

bool Translator::has(const QString& key) const {
    QReadLocker lock(&lock_);
    return current_.contains(key) || english_.contains(key);
}

QString tr(const QString& key) {
    return Translator::instance().tr(key);
}
QString tr(const QString& key, const QVariantMap& namedArgs) {
    return Translator::instance().tr(key, namedArgs);
}

} // namespace molv
