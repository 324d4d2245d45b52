// The one settings object: production defaults, read from settings.ini beside the program, and
// overridable by tests. Nothing secret is compiled in; secrets come from the settings file only.
#pragma once
#include "platform/engine/export.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

class QSettings;

namespace molv {

class MOLV_ENGINE_EXPORT Settings {
public:
    static Settings& instance();

    // Reads the settings file; a missing file leaves the defaults. Every value is checked: one out
    // of its range or of the wrong kind is refused (its default stays) and noted in problems(), as
    // is a file that cannot be read. A file that holds the initial administrator password is made
    // readable by its owner only.
    void load(const QString& path);
    // What the last load refused, one line each, naming the key and what it allows.
    QStringList problems() const;
    // Back to the production defaults (tests).
    void reset();

    // Where the program writes (logs, databases, caches) and the installer leaves files for it:
    // "program/dir" of the settings, else the folder of the running executable.
    QString programDir() const;
    void setProgramDir(const QString& dir);
    // Where what the build ships beside the program is read from (data/, the query engine): the
    // folder of the running executable, whatever "program/dir" says; tests point it elsewhere.
    QString shippedDir() const;
    void setShippedDir(const QString& dir);

    QString updateServiceBase() const;
    void setUpdateServiceBase(const QString& base);
    QString testEndpointBase() const;
    void setTestEndpointBase(const QString& base);
    QString testModeMarker() const;
    void setTestModeMarker(const QString& marker);
    // The subject common name that an application installer's signer must carry; empty refuses every
    // installer.
    QString updatePublisher() const;
    void setUpdatePublisher(const QString& publisher);
    // The trusted certificate authorities for installer checks where the system has no store of its
    // own (Linux): a PEM bundle.
    QString updateCaFile() const;
    void setUpdateCaFile(const QString& path);
    QString initialAdminPassword() const;
    void setInitialAdminPassword(const QString& password);

    QString deviceServiceHost() const;
    int deviceServicePort() const;
    void setDeviceService(const QString& host, int port);

    // Every timeout and pause in milliseconds, by name; the caller gives the production value.
    int timeoutMs(const QString& name, int defaultMs) const;
    void setTimeoutMs(const QString& name, int ms);
    // Every size limit in bytes, by name ("limits/<name>"); the caller gives the production value.
    qint64 sizeLimit(const QString& name, qint64 defaultBytes) const;
    void setSizeLimit(const QString& name, qint64 bytes);

    // The preferences store: an INI file when one is set (tests), else the per-user native store.
    QString preferencesFile() const;
    void setPreferencesFile(const QString& path);

private:
    Settings() = default;
    mutable QMutex mutex_;
    QStringList problems_;
    QString programDir_;
    QString shippedDir_;
    QString updateServiceBase_;
    QString testEndpointBase_;
    QString testModeMarker_;
    QString initialAdminPassword_;
    QString updatePublisher_;
    QString updateCaFile_ = defaultCaFile();
    static QString defaultCaFile();
    QString deviceServiceHost_ = QStringLiteral("127.0.0.1");
    int deviceServicePort_ = 19999;
    QHash<QString, int> timeouts_;
    QHash<QString, qint64> sizeLimits_;
    QString preferencesFile_;
};

// The preferences store of this process (owned by the engine; lives until exit).
MOLV_ENGINE_EXPORT QSettings& preferences();
// Drops the open store so that the next call reopens it from the current settings and the file as
// it is now (a store that met a write error keeps it for good).
MOLV_ENGINE_EXPORT void resetPreferences();

} // namespace molv
