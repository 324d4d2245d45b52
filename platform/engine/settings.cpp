#include "platform/engine/settings.h"

#include "platform/engine/size_limits.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <limits>
#include <memory>

namespace molv {
namespace {

// The size limits live beside the settings object: read by its load and cleared by its reset.
struct Limits {
    QMutex mutex;
    QHash<QString, qint64> bytes;
};

Limits& limits() {
    static Limits l;
    return l;
}

} // namespace

Settings& Settings::instance() {
    static Settings s;
    return s;
}

void Settings::load(const QString& path) {
    if (!QFile::exists(path)) return;
    QSettings ini(path, QSettings::IniFormat);
    QMutexLocker lock(&mutex_);
    updateServiceBase_ = ini.value("update_service/base", updateServiceBase_).toString();
    testEndpointBase_ = ini.value("test_endpoint/base", testEndpointBase_).toString();
    testModeMarker_ = ini.value("test_mode/marker", testModeMarker_).toString();
    initialAdminPassword_ = ini.value("admin/initial_password", initialAdminPassword_).toString();
    updatePublisher_ = ini.value("update_service/publisher", updatePublisher_).toString();
    updateCaFile_ = ini.value("update_service/ca_file", updateCaFile_).toString();
    deviceServiceHost_ = ini.value("device_service/host", deviceServiceHost_).toString();
    deviceServicePort_ = ini.value("device_service/port", deviceServicePort_).toInt();
    preferencesFile_ = ini.value("preferences/file", preferencesFile_).toString();
    programDir_ = ini.value("program/dir", programDir_).toString();
    ini.beginGroup("timeouts");
    for (const QString& key : ini.childKeys()) timeouts_.insert(key, ini.value(key).toInt());
    ini.endGroup();
    ini.beginGroup("limits");
    for (const QString& key : ini.childKeys()) {
        bool ok = false;
        const qint64 bytes = ini.value(key).toString().trimmed().toLongLong(&ok);
        if (ok && bytes > 0)
            size_limits::set(key, bytes);
        else
            qWarning("settings: limits/%s must be a whole number of bytes from 1 to %lld; the default is used",
                     qUtf8Printable(key), static_cast<long long>(std::numeric_limits<qint64>::max()));
    }
    ini.endGroup();
    if (ini.contains("admin/initial_password"))
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void Settings::reset() {
    QMutexLocker lock(&mutex_);
    programDir_.clear();
    updateServiceBase_.clear();
    testEndpointBase_.clear();
    testModeMarker_.clear();
    initialAdminPassword_.clear();
    updatePublisher_.clear();
    updateCaFile_ = defaultCaFile();
    deviceServiceHost_ = QStringLiteral("127.0.0.1");
    deviceServicePort_ = 19999;
    timeouts_.clear();
    preferencesFile_.clear();
    QMutexLocker limitsLock(&limits().mutex);
    limits().bytes.clear();
}

QString Settings::defaultCaFile() {
    // Debian's ca-certificates bundle; Windows checks against its own certificate store.
    return QStringLiteral("/etc/ssl/certs/ca-certificates.crt");
}

QString Settings::programDir() const {
    QMutexLocker lock(&mutex_);
    if (!programDir_.isEmpty()) return programDir_;
    return QCoreApplication::applicationDirPath();
}

void Settings::setProgramDir(const QString& dir) {
    QMutexLocker lock(&mutex_);
    programDir_ = dir;
}

#define MOLV_TEXT_SETTING(getter, setter, member)                                                                      \
    QString Settings::getter() const {                                                                                 \
        QMutexLocker lock(&mutex_);                                                                                    \
        return member;                                                                                                 \
    }                                                                                                                  \
    void Settings::setter(const QString& value) {                                                                      \
        QMutexLocker lock(&mutex_);                                                                                    \
        member = value;                                                                                                \
    }

MOLV_TEXT_SETTING(updateServiceBase, setUpdateServiceBase, updateServiceBase_)
MOLV_TEXT_SETTING(testEndpointBase, setTestEndpointBase, testEndpointBase_)
MOLV_TEXT_SETTING(testModeMarker, setTestModeMarker, testModeMarker_)
MOLV_TEXT_SETTING(initialAdminPassword, setInitialAdminPassword, initialAdminPassword_)
MOLV_TEXT_SETTING(updatePublisher, setUpdatePublisher, updatePublisher_)
MOLV_TEXT_SETTING(updateCaFile, setUpdateCaFile, updateCaFile_)
MOLV_TEXT_SETTING(preferencesFile, setPreferencesFile, preferencesFile_)
#undef MOLV_TEXT_SETTING

QString Settings::deviceServiceHost() const {
    QMutexLocker lock(&mutex_);
    return deviceServiceHost_;
}

int Settings::deviceServicePort() const {
    QMutexLocker lock(&mutex_);
    return deviceServicePort_;
}

void Settings::setDeviceService(const QString& host, int port) {
    QMutexLocker lock(&mutex_);
    deviceServiceHost_ = host;
    deviceServicePort_ = port;
}

int Settings::timeoutMs(const QString& name, int defaultMs) const {
    QMutexLocker lock(&mutex_);
    return timeouts_.value(name, defaultMs);
}

void Settings::setTimeoutMs(const QString& name, int ms) {
    QMutexLocker lock(&mutex_);
    timeouts_.insert(name, ms);
}

qint64 size_limits::bytes(const QString& name, qint64 defaultBytes) {
    QMutexLocker lock(&limits().mutex);
    return limits().bytes.value(name, defaultBytes);
}

void size_limits::set(const QString& name, qint64 bytes) {
    QMutexLocker lock(&limits().mutex);
    limits().bytes.insert(name, bytes);
}

namespace {
std::unique_ptr<QSettings>& preferencesStore() {
    static std::unique_ptr<QSettings> store;
    return store;
}
} // namespace

QSettings& preferences() {
    auto& store = preferencesStore();
    if (!store) {
        const QString file = Settings::instance().preferencesFile();
        if (file.isEmpty())
            store = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("molv"),
                                                QStringLiteral("molv_console"));
        else
            store = std::make_unique<QSettings>(file, QSettings::IniFormat);
    }
    return *store;
}

void resetPreferences() {
    preferencesStore().reset();
}

} // namespace molv
